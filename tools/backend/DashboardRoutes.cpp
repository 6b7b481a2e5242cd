#include "DashboardRoutes.h"

#include <ctime>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "BackendServer.h"
#include "DashboardPages.h"
#include "engine/core/Log.h"

namespace backend {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kSignInPath = "/dashboard/entrar";
// The forms are a few fields; anything larger is not one of them.
constexpr std::size_t kMaxFormBytes = 8 * 1024;

// The content policy allows no script, no frame around the pages, forms only to this server and
// one style sheet: the pages' own, by its hash.
std::string ContentPolicy() {
    const std::string style = DashboardStyle();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(style.data()), style.size(), digest);
    unsigned char base64[64];
    const int length = EVP_EncodeBlock(base64, digest, sizeof digest);
    return "default-src 'none'; style-src 'sha256-" + std::string(reinterpret_cast<char*>(base64), length) +
           "'; img-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
}

void Protect(httplib::Response& res) {
    static const std::string policy = ContentPolicy();
    res.set_header("Content-Security-Policy", policy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Referrer-Policy", "no-referrer");
    // Pages show figures of the moment and, on a learner's page, personal data: nothing is kept.
    res.set_header("Cache-Control", "no-store");
}

void Redirect(httplib::Response& res, const std::string& to) {
    res.status = 303;
    res.set_header("Location", to);
}

std::string CookieValue(const httplib::Request& req, const std::string& name) {
    const std::string header = req.get_header_value("Cookie");
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(pos, end - pos);
        pos = end + 1;
        const std::size_t start = pair.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        pair = pair.substr(start);
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    }
    return {};
}

// The proxy in front says whether the browser came over HTTPS; a client that claims it only makes
// its own cookie stricter.
bool OverHttps(const httplib::Request& req) {
    return req.get_header_value("X-Forwarded-Proto") == "https";
}

std::string Cookie(const httplib::Request& req, const char* name, const std::string& value,
                   std::int64_t maxAge) {
    return std::string(name) + "=" + value + "; Path=/dashboard; Max-Age=" + std::to_string(maxAge) +
           "; HttpOnly; SameSite=Strict" + (OverHttps(req) ? "; Secure" : "");
}

std::map<std::string, std::string> QueryFields(const httplib::Request& req) {
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : req.params)
        fields.emplace(name, value);
    return fields;
}

bool ReadForm(const httplib::Request& req, httplib::Response& res, std::map<std::string, std::string>& form) {
    if (req.body.size() > kMaxFormBytes) {
        res.status = 413;
        return false;
    }
    form = DecodeForm(req.body);
    return true;
}

const std::string& Field(const std::map<std::string, std::string>& form, const char* name) {
    static const std::string none;
    auto it = form.find(name);
    return it == form.end() ? none : it->second;
}

std::string LocalToday() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

} // namespace

struct DashboardRoutes::Staff {
    std::string name;
    std::string token;
    PageFrame frame;
};

DashboardRoutes::DashboardRoutes(DashboardStore& store, DashboardOptions options)
    : store(store), auth(store, std::move(options.auth)),
      towns(std::move(options.towns), options.townIdOffset),
      today(options.today ? std::move(options.today) : LocalToday) {}

std::string DashboardRoutes::Today() const {
    return today();
}

bool DashboardRoutes::SignedIn(const httplib::Request& req, httplib::Response& res, Staff& staff) {
    Protect(res);
    staff.token = CookieValue(req, SessionCookie);
    std::optional<std::string> name = auth.StaffOf(staff.token);
    if (!name) {
        Redirect(res, kSignInPath);
        return false;
    }
    staff.name = *name;
    staff.frame.staffName = *name;
    staff.frame.formToken = DashboardAuth::FormToken(staff.token);
    staff.frame.filter = ReadFilter(QueryFields(req), towns);
    return true;
}

void DashboardRoutes::Page(const httplib::Request& req, httplib::Response& res,
                           const std::function<std::string(const Staff&)>& build) {
    Staff staff;
    if (!SignedIn(req, res, staff)) return;
    res.set_content(build(staff), kHtml);
}

void DashboardRoutes::ShowSignIn(const httplib::Request& req, httplib::Response& res, int status,
                                 const std::string& message, const std::string& name) {
    Protect(res);
    // A fresh token for the form, in a cookie of its own: a page of another site can post the
    // form but cannot read the cookie to fill in the field.
    const std::string token = DashboardAuth::NewToken();
    res.set_header("Set-Cookie", Cookie(req, SignInCookie, token, 3600));
    res.status = status;
    res.set_content(pages::SignIn(DashboardAuth::FormToken(token), message, name), kHtml);
}

void DashboardRoutes::SignInPost(const httplib::Request& req, httplib::Response& res) {
    std::map<std::string, std::string> form;
    if (!ReadForm(req, res, form)) return;
    const std::string& name = Field(form, "usuario");
    if (!DashboardAuth::FormTokenMatches(CookieValue(req, SignInCookie), Field(form, "csrf"))) {
        ShowSignIn(req, res, 403,
                   "La página de entrada caducó o no vino de este servidor; vuelva a intentarlo.", name);
        return;
    }
    DashboardAuth::SignIn result =
        auth.SignInStaff(name, Field(form, "contrasena"), ClientKey(req.remote_addr));
    switch (result.outcome) {
    case DashboardAuth::Outcome::SignedIn:
        engine::Log::Info("Dashboard: staff " + name + " signed in");
        Protect(res);
        res.set_header("Set-Cookie", Cookie(req, SessionCookie, result.token, auth.SessionSeconds()));
        Redirect(res, "/dashboard/");
        return;
    case DashboardAuth::Outcome::Refused:
        engine::Log::Warning(result.knownName
                                 ? "Dashboard: failed sign-in of staff " + name
                                 : std::string("Dashboard: failed sign-in with an unknown staff name"));
        ShowSignIn(req, res, 401, "Usuario o contraseña incorrectos.", name);
        return;
    case DashboardAuth::Outcome::Blocked: {
        engine::Log::Warning(result.knownName
                                 ? "Dashboard: sign-in of staff " + name + " blocked after failures"
                                 : std::string("Dashboard: sign-in blocked after failures"));
        const std::int64_t minutes = std::max<std::int64_t>(1, (result.retryAfter + 59) / 60);
        ShowSignIn(req, res, 429,
                   "Demasiados intentos fallidos. Intente de nuevo en " + std::to_string(minutes) +
                       (minutes == 1 ? " minuto." : " minutos."),
                   name);
        res.set_header("Retry-After", std::to_string(std::max<std::int64_t>(1, result.retryAfter)));
        return;
    }
    }
}

void DashboardRoutes::SignOutPost(const httplib::Request& req, httplib::Response& res) {
    Staff staff;
    if (!SignedIn(req, res, staff)) return;
    std::map<std::string, std::string> form;
    if (!ReadForm(req, res, form)) return;
    if (!DashboardAuth::FormTokenMatches(staff.token, Field(form, "csrf"))) {
        res.status = 403;
        res.set_content("Formulario no válido", "text/plain; charset=utf-8");
        return;
    }
    auth.SignOut(staff.token);
    engine::Log::Info("Dashboard: staff " + staff.name + " signed out");
    res.set_header("Set-Cookie", Cookie(req, SessionCookie, "", 0));
    Redirect(res, kSignInPath);
}

void DashboardRoutes::SearchPost(const httplib::Request& req, httplib::Response& res) {
    Staff staff;
    if (!SignedIn(req, res, staff)) return;
    std::map<std::string, std::string> form;
    if (!ReadForm(req, res, form)) return;
    if (!DashboardAuth::FormTokenMatches(staff.token, Field(form, "csrf"))) {
        res.status = 403;
        res.set_content(
            pages::LearnerSearch(staff.frame, "El formulario no vino de esta página; vuelva a buscar."),
            kHtml);
        return;
    }
    const std::string& wanted = Field(form, "buscar");
    std::optional<std::int64_t> userId;
    if (!wanted.empty() && wanted.size() <= 64) userId = store.FindLearner(wanted);
    if (!userId) {
        res.status = 404;
        res.set_content(
            pages::LearnerSearch(staff.frame, "Ningún estudiante tiene ese número de identidad o teléfono."),
            kHtml);
        return;
    }
    Redirect(res, "/dashboard/estudiantes/" + std::to_string(*userId));
}

void DashboardRoutes::LearnerPage(const httplib::Request& req, httplib::Response& res) {
    Staff staff;
    if (!SignedIn(req, res, staff)) return;
    std::optional<LearnerDetails> learner;
    try {
        learner = store.Learner(std::stoll(req.matches[1].str()));
    } catch (const std::out_of_range&) {
    }
    if (!learner) {
        res.status = 404;
        res.set_content(pages::NotFound(staff.frame), kHtml);
        return;
    }
    engine::Log::Info("Dashboard: staff " + staff.name + " opened the page of learner " +
                      std::to_string(learner->userId));
    res.set_content(pages::Learner(staff.frame, towns, *learner), kHtml);
}

void DashboardRoutes::Download(const httplib::Request& req, httplib::Response& res) {
    Staff staff;
    if (!SignedIn(req, res, staff)) return;
    const std::string table = req.matches[1].str();
    const DashboardFilter& filter = staff.frame.filter.selection;
    std::string body;
    auto registrations = [&] {
        return Registrations(towns, store.LearnersByTown(filter), store.LearnersByDay(filter),
                             staff.frame.filter.department);
    };
    if (table == "registros-departamentos") {
        body = csv::Departments(registrations());
    } else if (table == "registros-municipios") {
        body = csv::Municipalities(registrations());
    } else if (table == "registros-semanas") {
        body = csv::Weeks(registrations());
    } else if (table == "lecciones") {
        body = csv::Lessons(backend::Lessons(store.LessonFigures(filter), registrations().total));
    } else if (table == "pantallas") {
        const int lessonId = staff.frame.filter.lessonId;
        body = csv::Screens(lessonId, backend::Screens(store.TopicFigures(lessonId, filter)));
    } else if (table == "tabletas") {
        body = csv::Devices(backend::Devices(store.Devices(filter), filter, Today()));
    } else {
        res.status = 404;
        res.set_content(pages::NotFound(staff.frame), kHtml);
        return;
    }
    engine::Log::Info("Dashboard: staff " + staff.name + " downloaded " + table + ".csv");
    res.set_header("Content-Disposition", "attachment; filename=\"" + table + ".csv\"");
    res.set_content(body, "text/csv; charset=utf-8");
}

void DashboardRoutes::AddTo(httplib::Server& http) {
    using httplib::Request;
    using httplib::Response;
    http.Get("/dashboard", [](const Request&, Response& res) {
        res.status = 301;
        res.set_header("Location", "/dashboard/");
    });
    http.Get(kSignInPath, [this](const Request& req, Response& res) {
        if (auth.StaffOf(CookieValue(req, SessionCookie))) {
            Protect(res);
            Redirect(res, "/dashboard/");
            return;
        }
        ShowSignIn(req, res, 200, "", "");
    });
    http.Post(kSignInPath, [this](const Request& req, Response& res) { SignInPost(req, res); });
    http.Post("/dashboard/salir", [this](const Request& req, Response& res) { SignOutPost(req, res); });

    http.Get("/dashboard/", [this](const Request& req, Response& res) {
        Page(req, res, [this](const Staff& s) {
            const DashboardFilter& f = s.frame.filter.selection;
            RegistrationFigures r = Registrations(towns, store.LearnersByTown(f), store.LearnersByDay(f),
                                                  s.frame.filter.department);
            std::vector<LessonRow> lessons = backend::Lessons(store.LessonFigures(f), r.total);
            // The summary counts every device of the place; its dates are those of the learners.
            DashboardFilter place = f;
            place.fromDay.clear();
            place.toDay.clear();
            return pages::Summary(s.frame, towns, r, lessons,
                                  backend::Devices(store.Devices(place), place, Today()));
        });
    });
    http.Get("/dashboard/registros", [this](const Request& req, Response& res) {
        Page(req, res, [this](const Staff& s) {
            const DashboardFilter& f = s.frame.filter.selection;
            return pages::Registrations(s.frame, towns,
                                        Registrations(towns, store.LearnersByTown(f), store.LearnersByDay(f),
                                                      s.frame.filter.department));
        });
    });
    http.Get("/dashboard/lecciones", [this](const Request& req, Response& res) {
        Page(req, res, [this](const Staff& s) {
            const DashboardFilter& f = s.frame.filter.selection;
            std::int64_t registered = 0;
            for (const TownLearners& t : store.LearnersByTown(f))
                registered += t.learners;
            return pages::Lessons(s.frame, towns, backend::Lessons(store.LessonFigures(f), registered),
                                  registered);
        });
    });
    http.Get("/dashboard/pantallas", [this](const Request& req, Response& res) {
        Page(req, res, [this](const Staff& s) {
            std::vector<int> ids = store.LessonIds();
            PageFrame frame = s.frame;
            if (std::find(ids.begin(), ids.end(), frame.filter.lessonId) == ids.end())
                frame.filter.lessonId = ids.empty() ? 0 : ids.front();
            std::vector<ScreenRow> screens;
            if (frame.filter.lessonId > 0)
                screens = backend::Screens(store.TopicFigures(frame.filter.lessonId, frame.filter.selection));
            return pages::Screens(frame, towns, ids, screens);
        });
    });
    http.Get("/dashboard/tabletas", [this](const Request& req, Response& res) {
        Page(req, res, [this](const Staff& s) {
            const DashboardFilter& f = s.frame.filter.selection;
            return pages::Devices(s.frame, towns, backend::Devices(store.Devices(f), f, Today()));
        });
    });
    http.Get("/dashboard/estudiantes", [this](const Request& req, Response& res) {
        Page(req, res, [](const Staff& s) { return pages::LearnerSearch(s.frame, ""); });
    });
    http.Post("/dashboard/estudiantes", [this](const Request& req, Response& res) { SearchPost(req, res); });
    http.Get(R"(/dashboard/estudiantes/(\d{1,18}))",
             [this](const Request& req, Response& res) { LearnerPage(req, res); });
    http.Get(R"(/dashboard/descargas/([a-z-]{1,40})\.csv)",
             [this](const Request& req, Response& res) { Download(req, res); });
    http.Get(R"(/dashboard/.*)", [this](const Request& req, Response& res) {
        Staff staff;
        if (!SignedIn(req, res, staff)) return;
        res.status = 404;
        res.set_content(pages::NotFound(staff.frame), kHtml);
    });
}

} // namespace backend
