// The dashboard over HTTP: sign-in, sessions, form tokens, the failure limit, each table's figures
// under each filter, and what personal data goes where.
#include "DashboardFixture.h"

namespace {

using namespace dashboard_test;
using DashboardTest = DashboardFixture;

TEST_F(DashboardTest, SignInGivesAStrictSessionCookieAndEveryPageNeedsIt) {
    for (const char* path : {"/dashboard/", "/dashboard/registros", "/dashboard/lecciones",
                             "/dashboard/pantallas", "/dashboard/tabletas", "/dashboard/estudiantes",
                             "/dashboard/descargas?tabla=lecciones", "/dashboard/estudiante?id=1"}) {
        Answer a = Get(path);
        EXPECT_EQ(a.status, 303) << path;
        EXPECT_EQ(a.Header("Location"), "/dashboard/entrar") << path;
        EXPECT_EQ(a.body.find("Rosa"), std::string::npos);
    }

    Answer page = Get("/dashboard/entrar");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<form method=\"post\" action=\"/dashboard/entrar\">"), std::string::npos);
    const std::string entrance = SetCookieLine(page, DashboardRoutes::SignInCookie);
    EXPECT_NE(entrance.find("HttpOnly"), std::string::npos);
    EXPECT_NE(entrance.find("SameSite=Strict"), std::string::npos);

    Answer signedIn = Request("POST", "/dashboard/entrar",
                              "csrf=" + FormToken(page.body) + "&usuario=" + kStaff +
                                  "&contrasena=una+contrase%C3%B1a+larga");
    ASSERT_EQ(signedIn.status, 303) << signedIn.body;
    EXPECT_EQ(signedIn.Header("Location"), "/dashboard/");
    const std::string session = SetCookieLine(signedIn, DashboardRoutes::SessionCookie);
    EXPECT_NE(session.find("Path=/dashboard;"), std::string::npos) << session;
    EXPECT_NE(session.find("HttpOnly"), std::string::npos);
    EXPECT_NE(session.find("SameSite=Strict"), std::string::npos);
    EXPECT_EQ(session.find("Secure"), std::string::npos) << "plain HTTP cannot keep a Secure cookie";
    EXPECT_TRUE(engine::Log::Contains("Dashboard: staff ana.lopez signed in"));

    Answer summary = Get("/dashboard/");
    ASSERT_EQ(summary.status, 200);
    EXPECT_NE(summary.body.find("<h1>Resumen</h1>"), std::string::npos);
    EXPECT_NE(summary.Header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    EXPECT_EQ(summary.body.find("<script"), std::string::npos);
    EXPECT_EQ(summary.Header("Cache-Control"), "no-store");
    // A signed-in staff member is sent on from the sign-in page.
    EXPECT_EQ(Get("/dashboard/entrar").status, 303);

    // Behind an HTTPS proxy the cookie is Secure too.
    cookies.clear();
    page = Get("/dashboard/entrar");
    Answer overHttps = Request("POST", "/dashboard/entrar",
                               "csrf=" + FormToken(page.body) + "&usuario=" + kStaff +
                                   "&contrasena=una+contrase%C3%B1a+larga",
                               {{"X-Forwarded-Proto", "https"}});
    EXPECT_NE(SetCookieLine(overHttps, DashboardRoutes::SessionCookie).find("; Secure"), std::string::npos);
}

TEST_F(DashboardTest, SessionsEndWithSignOutExpiryAndTheAccount) {
    SignInAsStaff();
    const std::string token = cookies[DashboardRoutes::SessionCookie];
    Answer page = Get("/dashboard/");
    Answer out = Request("POST", "/dashboard/salir", "csrf=" + FormToken(page.body));
    EXPECT_EQ(out.status, 303);
    EXPECT_EQ(out.Header("Location"), "/dashboard/entrar");
    EXPECT_TRUE(engine::Log::Contains("Dashboard: staff ana.lopez signed out"));
    // The old token no longer opens anything, even when a client keeps sending it.
    cookies[DashboardRoutes::SessionCookie] = token;
    EXPECT_EQ(Get("/dashboard/").status, 303);

    SignInAsStaff();
    clock += 8 * 3600 - 1;
    EXPECT_EQ(Get("/dashboard/").status, 200);
    clock += 1;
    EXPECT_EQ(Get("/dashboard/").status, 303) << "a session lasts eight hours";

    SignInAsStaff();
    ASSERT_EQ(RemoveStaff(*dashboardStore, kStaff, this->out, err), 0);
    EXPECT_EQ(Get("/dashboard/").status, 303);
    EXPECT_EQ(SignIn(kStaff, kStaffPassword).status, 401);
}

TEST_F(DashboardTest, FormsWithoutTheirTokenChangeNothing) {
    // Sign-in: no token, a token of another cookie, a token without its cookie.
    Answer page = Get("/dashboard/entrar");
    const std::string credentials = "&usuario=" + kStaff + "&contrasena=una+contrase%C3%B1a+larga";
    EXPECT_EQ(Request("POST", "/dashboard/entrar", credentials.substr(1)).status, 403);
    EXPECT_EQ(
        Request("POST", "/dashboard/entrar", "csrf=" + DashboardAuth::FormToken("otro") + credentials).status,
        403);
    cookies.clear();
    EXPECT_EQ(Request("POST", "/dashboard/entrar", "csrf=" + FormToken(page.body) + credentials).status, 403);
    EXPECT_TRUE(cookies.count(DashboardRoutes::SessionCookie) == 0);

    SignInAsStaff();
    // Sign-out and the learner search need the session's form token.
    EXPECT_EQ(Request("POST", "/dashboard/salir", "").status, 403);
    EXPECT_EQ(Request("POST", "/dashboard/salir", "csrf=" + DashboardAuth::FormToken("otro")).status, 403);
    EXPECT_EQ(Get("/dashboard/").status, 200) << "still signed in";
    Answer search = Request("POST", "/dashboard/estudiantes", std::string("buscar=") + kLearners[0].idCode);
    EXPECT_EQ(search.status, 403);
    EXPECT_EQ(search.body.find("Rosa"), std::string::npos);
    EXPECT_FALSE(engine::Log::Contains("opened the page of learner"));
}

TEST_F(DashboardTest, FailedSignInsBlockTheNameAndTheClientForAWhile) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SignIn(kStaff, "no es la contraseña").status, 401);
    Answer blocked = SignIn(kStaff, kStaffPassword);
    EXPECT_EQ(blocked.status, 429) << "the right password is refused too while blocked";
    EXPECT_EQ(blocked.Header("Retry-After"), "900");
    EXPECT_NE(blocked.body.find("Demasiados intentos fallidos"), std::string::npos);
    EXPECT_TRUE(engine::Log::Contains("Dashboard: failed sign-in of staff ana.lopez"));
    EXPECT_TRUE(engine::Log::Contains("Dashboard: sign-in of staff ana.lopez blocked after failures"));
    clock += 15 * 60;
    EXPECT_EQ(SignIn(kStaff, kStaffPassword).status, 303) << "the failures have left the window";

    // Unknown names count as well, each on its own and all on the client; their text is not logged.
    cookies.clear();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SignIn("nadie", "x").status, 401);
    EXPECT_EQ(SignIn("nadie", "x").status, 429);
    EXPECT_FALSE(engine::Log::Contains("nadie"));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(SignIn("nombre" + std::to_string(i), "x").status, 401);
    EXPECT_EQ(SignIn(kStaff, kStaffPassword).status, 429) << "twenty failures from one address block it";
}

TEST_F(DashboardTest, TheAppTokenOpensNoPageAndASessionNoAppEndpoint) {
    httplib::Client client("127.0.0.1", port);
    auto page = client.Get("/dashboard/", {{BackendServer::TokenHeader, kToken}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 303);
    EXPECT_EQ(page->get_header_value("Location"), "/dashboard/entrar");

    SignInAsStaff();
    auto towns =
        client.Get("/wsmobile/v1/lookup/town", {{"Cookie", std::string(DashboardRoutes::SessionCookie) + "=" +
                                                               cookies[DashboardRoutes::SessionCookie]}});
    ASSERT_TRUE(towns);
    EXPECT_EQ(towns->status, 401);
    auto signIn = client.Post("/wsmobile/v1/user/session",
                              {{"Cookie", std::string(DashboardRoutes::SessionCookie) + "=" +
                                              cookies[DashboardRoutes::SessionCookie]}},
                              std::string("ps=") + kLearners[0].idCode, "application/x-www-form-urlencoded");
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->status, 401);
    EXPECT_EQ(signIn->body.find("Rosa"), std::string::npos);
}

struct CsvCase {
    const char* name;
    std::string query;
    const char* table;
    std::string expected;
};

TEST_F(DashboardTest, EachTableHasTheFixturesFiguresUnderEachFilter) {
    SignInAsStaff();
    const std::string bom = "\xEF\xBB\xBF";
    const CsvCase cases[] = {
        {"departments", "", "registros-departamentos", ""},
        {"municipalities", "", "registros-municipios",
         "departamento,municipio,codigo,estudiantes\r\nAtlántida,La Ceiba,0101,1\r\nAtlántida,El "
         "Porvenir,0102,1\r\n"
         "Comayagua,Comayagua,0301,2\r\nSin municipio,Sin municipio,,1\r\n"},
        {"weeks", "", "registros-semanas",
         "semana_desde,estudiantes\r\n2026-01-05,2\r\n2026-01-12,1\r\n2026-01-19,0\r\n2026-01-26,0\r\n"
         "2026-02-02,2\r\n"},
        {"lessons", "", "lecciones",
         "leccion,nombre,iniciadas,terminadas,registrados_que_la_terminaron,parte_de_los_registrados\r\n"
         "1,Ahorro,4,2,2,0.4000\r\n2,Presupuesto,1,1,1,0.2000\r\n"},
        {"lessons in Atlántida", "&departamento=Atl%C3%A1ntida", "lecciones",
         "leccion,nombre,iniciadas,terminadas,registrados_que_la_terminaron,parte_de_los_registrados\r\n"
         "1,Ahorro,2,1,1,0.5000\r\n2,Presupuesto,1,1,1,0.5000\r\n"},
        {"lessons of campaign 8", "&campana=8", "lecciones",
         "leccion,nombre,iniciadas,terminadas,registrados_que_la_terminaron,parte_de_los_registrados\r\n"
         "1,Ahorro,2,1,1,0.5000\r\n2,Presupuesto,0,0,0,0.0000\r\n"},
        // Learners registered up to 10 January: Rosa and Berta; lesson 1 begun then by both, finished by
        // Rosa.
        {"lessons in early January", "&desde=2026-01-01&hasta=2026-01-10", "lecciones",
         "leccion,nombre,iniciadas,terminadas,registrados_que_la_terminaron,parte_de_los_registrados\r\n"
         "1,Ahorro,2,1,1,0.5000\r\n2,Presupuesto,0,0,1,0.5000\r\n"},
        {"screens", "&leccion=1", "pantallas",
         "leccion,pantalla,nombre,veces,tiempo_mediano_s,parte_con_ayuda,ayudas_por_vez,parte_con_repeticion,"
         "repeticiones_por_vez,destaca\r\n1,1,Pantalla 1,4,25.0,0.0000,0.0000,0.0000,0.0000,0\r\n"
         "1,2,Pantalla 2,3,80.0,0.6667,1.0000,0.3333,0.3333,1\r\n1,3,Pantalla "
         "3,2,20.0,0.0000,0.0000,0.0000,0.0000,0\r\n"},
        {"screens of campaign 7", "&leccion=1&campana=7", "pantallas",
         "leccion,pantalla,nombre,veces,tiempo_mediano_s,parte_con_ayuda,ayudas_por_vez,parte_con_repeticion,"
         "repeticiones_por_vez,destaca\r\n1,1,Pantalla 1,2,15.0,0.0000,0.0000,0.0000,0.0000,0\r\n"
         "1,2,Pantalla 2,2,80.0,0.5000,1.0000,0.0000,0.0000,1\r\n1,3,Pantalla "
         "3,1,15.0,0.0000,0.0000,0.0000,0.0000,0\r\n"},
        {"devices", "", "tabletas",
         "tableta,estudiantes,ultima_sincronizacion,dias_sin_sincronizar\r\n"
         "tableta-a@programa.hn,2,2026-01-20 12:00:00,40\r\n,1,2026-02-03 09:00:00,26\r\n"
         "tableta-b@programa.hn,2,2026-02-03 12:00:00,26\r\n"},
        {"devices synced in February", "&desde=2026-02-01", "tabletas",
         "tableta,estudiantes,ultima_sincronizacion,dias_sin_sincronizar\r\n,1,2026-02-03 09:00:00,26\r\n"
         "tableta-b@programa.hn,2,2026-02-03 12:00:00,26\r\n"},
    };
    for (const CsvCase& c : cases) {
        Answer a = Get(std::string("/dashboard/descargas?tabla=") + c.table + c.query);
        ASSERT_EQ(a.status, 200) << c.name;
        EXPECT_EQ(a.Header("Content-Type"), "text/csv; charset=utf-8") << c.name;
        EXPECT_EQ(a.Header("Content-Disposition"),
                  std::string("attachment; filename=\"") + c.table + ".csv\"");
        ASSERT_EQ(a.body.rfind(bom, 0), 0u) << c.name;
        if (c.expected.empty()) continue;
        EXPECT_EQ(a.body.substr(bom.size()), c.expected) << c.name;
    }
    Answer departments = Get("/dashboard/descargas?tabla=registros-departamentos");
    EXPECT_NE(departments.body.find("\r\nAtlántida,2\r\nColón,0\r\nComayagua,2\r\n"), std::string::npos);
    EXPECT_NE(departments.body.find("\r\nSin municipio,1\r\n"), std::string::npos);
    EXPECT_TRUE(engine::Log::Contains("Dashboard: staff ana.lopez downloaded lecciones.csv"));
}

TEST_F(DashboardTest, PagesShowTheFiguresAsChartsAndTables) {
    SignInAsStaff();
    Answer summary = Get("/dashboard/");
    // Five learners, five sessions of which three finished, three devices, all silent for two weeks.
    for (const char* figure :
         {"<b>5</b>estudiantes registrados", "<b>5</b>lecciones iniciadas", "<b>3</b>lecciones terminadas",
          "<b>3</b>tabletas", "<b>3</b>tabletas sin sincronizar"})
        EXPECT_NE(summary.body.find(figure), std::string::npos) << figure;
    EXPECT_NE(summary.body.find("<svg class=\"chart\""), std::string::npos);

    for (const char* path :
         {"/dashboard/registros", "/dashboard/lecciones", "/dashboard/pantallas", "/dashboard/tabletas"}) {
        Answer page = Get(path);
        ASSERT_EQ(page.status, 200) << path;
        EXPECT_NE(page.body.find("<svg class=\"chart\" role=\"img\""), std::string::npos) << path;
        EXPECT_NE(page.body.find("<table>"), std::string::npos) << path;
        EXPECT_NE(page.body.find("/dashboard/descargas?tabla="), std::string::npos) << path;
    }
    Answer screens = Get("/dashboard/pantallas?leccion=1");
    EXPECT_NE(screens.body.find("class=\"bar highlight\""), std::string::npos) << "screen 2 stands out";
    EXPECT_NE(screens.body.find("1 min 20 s"), std::string::npos);

    // A filter that is not one is said so, and the figures stay unfiltered.
    Answer bad = Get("/dashboard/registros?desde=2026-13-01&departamento=Narnia&campana=x");
    EXPECT_NE(bad.body.find("no es válida"), std::string::npos);
    EXPECT_NE(bad.body.find("No hay un departamento llamado «Narnia»"), std::string::npos);
    EXPECT_NE(bad.body.find("<b>5</b>estudiantes registrados"), std::string::npos);
    EXPECT_EQ(bad.body.find("Narnia\""), std::string::npos);
}

TEST_F(DashboardTest, PersonalDataShowsOnlyOnTheLearnersOwnPage) {
    SignInAsStaff();
    std::string everything;
    for (const char* path :
         {"/dashboard/", "/dashboard/registros", "/dashboard/lecciones", "/dashboard/pantallas",
          "/dashboard/tabletas", "/dashboard/descargas?tabla=registros-departamentos",
          "/dashboard/descargas?tabla=registros-municipios", "/dashboard/descargas?tabla=registros-semanas",
          "/dashboard/descargas?tabla=lecciones", "/dashboard/descargas?tabla=pantallas&leccion=1",
          "/dashboard/descargas?tabla=tabletas"})
        everything += Get(path).body;
    for (const Learner& l : kLearners) {
        EXPECT_EQ(everything.find(l.firstName), std::string::npos) << l.firstName;
        EXPECT_EQ(everything.find(l.idCode), std::string::npos) << l.idCode;
    }
    EXPECT_EQ(everything.find("@correo.hn"), std::string::npos);

    Answer page = Get("/dashboard/estudiantes");
    Answer found = Request("POST", "/dashboard/estudiantes",
                           "csrf=" + FormToken(page.body) + "&buscar=" + kLearners[0].idCode);
    ASSERT_EQ(found.status, 303);
    const std::string path = "/dashboard/estudiante?id=" + std::to_string(ids[0]);
    EXPECT_EQ(found.Header("Location"), path);
    Answer learner = Get(path);
    ASSERT_EQ(learner.status, 200);
    for (const char* shown : {"Rosa", kLearners[0].idCode, "Rosa@correo.hn", "La Ceiba", "Atlántida",
                              "Registrada (no se muestra)", "1. Ahorro", "2. Presupuesto"})
        EXPECT_NE(learner.body.find(shown), std::string::npos) << shown;
    for (const char* hidden : {"clave-del-estudiante", "FOTOBASE64DELESTUDIANTE", "pbkdf2", "aes-256-gcm"})
        EXPECT_EQ(learner.body.find(hidden), std::string::npos) << hidden;
    EXPECT_TRUE(engine::Log::Contains("Dashboard: staff ana.lopez opened the page of learner " +
                                      std::to_string(ids[0])));

    // By phone number too; an unknown number finds nobody.
    Answer byPhone =
        Request("POST", "/dashboard/estudiantes",
                "csrf=" + FormToken(page.body) + "&buscar=9" + std::string(kLearners[2].idCode + 6));
    EXPECT_EQ(byPhone.Header("Location"), "/dashboard/estudiante?id=" + std::to_string(ids[2]));
    EXPECT_EQ(
        Request("POST", "/dashboard/estudiantes", "csrf=" + FormToken(page.body) + "&buscar=123").status,
        404);
    EXPECT_EQ(Get("/dashboard/estudiante?id=999999").status, 404);
    EXPECT_EQ(Get("/dashboard/estudiante?id=x").status, 404);

    // Nothing the staff did put a learner's personal data into the log.
    for (const auto& entry : engine::Log::Captured())
        for (const Learner& l : kLearners) {
            EXPECT_EQ(entry.text.find(l.firstName), std::string::npos) << entry.text;
            EXPECT_EQ(entry.text.find(l.idCode), std::string::npos) << entry.text;
        }
}

TEST_F(DashboardTest, FiguresFollowLaterWritesAndAreRebuiltForADatabaseWrittenWithoutThem) {
    SignInAsStaff();
    // Berta finishes lesson 1 and moves to Comayagua; her lesson goes with her.
    Play(ids[1], 1, "2026-01-08", {{3, 12, 0, 0}}, "2026-02-10 12:00:00");
    Json moved = UserRecord(kLearners[1]);
    moved["town_id"] = "19";
    now = "2026-02-11 12:00:00";
    ASSERT_EQ(Json::parse(service->Update({{"user_json", Json{{"user_json", moved}}.dump()}}))["s"], 300);
    Answer lessons = Get("/dashboard/descargas?tabla=lecciones&departamento=Comayagua");
    EXPECT_NE(lessons.body.find("\r\n1,Ahorro,3,2,2,0.6667\r\n"), std::string::npos) << lessons.body;
    Answer screens = Get("/dashboard/descargas?tabla=pantallas&leccion=1&departamento=Comayagua");
    EXPECT_NE(screens.body.find("\r\n1,1,Pantalla 1,3,"), std::string::npos) << screens.body;
    EXPECT_NE(screens.body.find("\r\n1,3,Pantalla 3,2,"), std::string::npos) << screens.body;
    EXPECT_NE(Get("/dashboard/descargas?tabla=tabletas")
                  .body.find("tableta-a@programa.hn,2,2026-02-11 12:00:00,18"),
              std::string::npos);

    // The same data written by a backend that never had the dashboard open.
    Close();
    dbPath = NewDatabase("plain");
    Open();
    AddFixture();
    service.reset();
    dashboardStore.reset();
    store.reset();
    DropDashboard();
    Open();
    ASSERT_EQ(AddStaff(*dashboardStore, kStaff, FixedPassword(kStaffPassword), 1000, out, err), 0);
    Serve();
    cookies.clear();
    SignInAsStaff();
    EXPECT_NE(Get("/dashboard/descargas?tabla=lecciones")
                  .body.find("\r\n1,Ahorro,4,2,2,0.4000\r\n2,Presupuesto,1,1,1,"),
              std::string::npos);
    EXPECT_NE(Get("/dashboard/descargas?tabla=tabletas")
                  .body.find("tableta-a@programa.hn,2,2026-01-20 12:00:00,40"),
              std::string::npos);
    EXPECT_NE(Get("/dashboard/descargas?tabla=pantallas&leccion=1")
                  .body.find("1,2,Pantalla 2,3,80.0,0.6667,1.0000"),
              std::string::npos);
}

TEST_F(DashboardTest, CountersOfAnyTextLeaveTheLessonStoredAndCountAsNothingOrACap) {
    SignInAsStaff();
    now = "2026-02-20 10:00:00";
    Json topics = Json::array();
    const char* infos[] = {"not json", R"({"keys":{"help_button":1},"values":[5]})",
                           R"({"keys":["help_button"],"values":["99999999999999999999"]})",
                           R"({"keys":["help_button"]})", ""};
    int id = 1;
    for (const char* info : infos)
        topics.push_back({{"lesson_topic_id", id++},
                          {"extra_info", info},
                          {"begin_date", "2026-02-20 10:00:00"},
                          {"end_date", "2026-02-20 10:01:00"},
                          {"play_time", 60}});
    Json lesson = {{"user_id", ids[4]},
                   {"lesson_id", 3},
                   {"begin_date", "2026-02-20 10:00:00"},
                   {"topic_played", topics}};
    Json answer =
        Json::parse(service->ReportLesson({{"lessons_played", Json{{"lessons_played", lesson}}.dump()}}));
    ASSERT_EQ(answer["s"], 500) << answer.dump();
    Answer csv = Get("/dashboard/descargas?tabla=pantallas&leccion=3");
    EXPECT_NE(csv.body.find("\r\n3,1,Pantalla 1,1,60.0,0.0000,0.0000,"), std::string::npos) << csv.body;
    EXPECT_NE(csv.body.find("\r\n3,2,Pantalla 2,1,60.0,0.0000,0.0000,"), std::string::npos);
    EXPECT_NE(csv.body.find("\r\n3,3,Pantalla 3,1,60.0,1.0000,1000000.0000,"), std::string::npos);
    EXPECT_NE(csv.body.find("\r\n3,4,Pantalla 4,1,60.0,0.0000,0.0000,"), std::string::npos);
}

TEST_F(DashboardTest, StaffAccountsAreSetChangedAndRemovedFromTheCommandLine) {
    std::ostringstream o, e;
    EXPECT_EQ(AddStaff(*dashboardStore, "no valido!", FixedPassword(kStaffPassword), 1000, o, e), 2);
    EXPECT_EQ(AddStaff(*dashboardStore, "pedro", FixedPassword("corta"), 1000, o, e), 1);
    EXPECT_NE(e.str().find("at least 12 characters"), std::string::npos);
    EXPECT_EQ(
        AddStaff(
            *dashboardStore, "pedro", [](const std::string&, std::string&) { return false; }, 1000, o, e),
        1);
    EXPECT_EQ(SignIn("pedro", "corta").status, 401);

    SignInAsStaff();
    ASSERT_EQ(AddStaff(*dashboardStore, kStaff, FixedPassword("otra contraseña larga"), 1000, o, e), 0);
    EXPECT_NE(o.str().find("changed the password of staff ana.lopez"), std::string::npos);
    EXPECT_EQ(Get("/dashboard/").status, 303) << "a new password ends the old sessions";
    cookies.clear();
    EXPECT_EQ(SignIn(kStaff, kStaffPassword).status, 401);
    EXPECT_EQ(SignIn(kStaff, "otra contraseña larga").status, 303);
    // The stored form is the salted hash, never the password.
    EXPECT_EQ(dashboardStore->StaffPasswordHash(kStaff)->rfind("pbkdf2-sha256$1000$", 0), 0u);

    EXPECT_EQ(RemoveStaff(*dashboardStore, "nadie", o, e), 1);
}

} // namespace
