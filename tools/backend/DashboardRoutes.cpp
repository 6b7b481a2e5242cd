/*
 * Answers the dashboard's web requests, from sign-in to pages, learner search and CSV downloads.
 * AddTo binds each path to a handler, and the handlers for signed-in staff first call SignedIn,
 * which turns the session cookie into a Staff or sends the browser to the sign-in page. From there
 * the request's filter selects figures in the store, functions of the backend namespace turn them
 * into rows, and pages or csv turn the rows into text. A posted form must carry the token that
 * matches its cookie before its other fields are acted on. The store, the towns, the lesson names
 * and the sign-in state are shared by all requests.
 */
#include "DashboardRoutes.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "BackendServer.h"
#include "HttpServer.h"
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
    // The browser hashes the text of a page's style element and applies it only if the result
    // equals this hash. A page that carried anything but the exact text of DashboardStyle() would
    // show unstyled.
    const std::string style = DashboardStyle();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(style.data()), style.size(), digest);
    // The 32 bytes of the digest become 44 characters of base64, and EVP_EncodeBlock adds a
    // terminating zero, so 45 of the 64 bytes are used. The length it returns leaves the zero out.
    unsigned char base64[64];
    const int length = EVP_EncodeBlock(base64, digest, sizeof digest);
    return "default-src 'none'; style-src 'sha256-" + std::string(reinterpret_cast<char*>(base64), length) +
           "'; img-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";
}

// Builds a response with the headers that pages, redirects and downloads share. Callers append to
// the list afterwards, as Redirect does with Location, so the assignment here has to come first.
HttpResponse Answer(int status, std::string contentType, std::string body) {
    // Computed at the first answer and kept for the life of the process, since the style sheet it
    // hashes does not change between requests.
    static const std::string policy = ContentPolicy();
    HttpResponse res{status, std::move(contentType), std::move(body), {}};
    res.headers = {{"Content-Security-Policy", policy},
                   {"X-Content-Type-Options", "nosniff"},
                   {"X-Frame-Options", "DENY"},
                   {"Referrer-Policy", "no-referrer"},
                   // Pages show figures of the moment and, on a learner's page, personal data: nothing
                   // is kept.
                   {"Cache-Control", "no-store"}};
    return res;
}

HttpResponse Html(int status, std::string body) {
    return Answer(status, kHtml, std::move(body));
}

// A 303 makes the browser fetch the target with GET even after a POST, so reloading the page that
// follows a sign-in or a search does not send the form again.
HttpResponse Redirect(const std::string& to) {
    HttpResponse res = Answer(303, "", "");
    res.headers.emplace_back("Location", to);
    return res;
}

// Finds one cookie in the "a=1; b=2" form of the header, or returns an empty string. The first
// cookie of that name wins, and the name must match exactly, case included.
std::string CookieValue(const HttpRequest& req, const std::string& name) {
    const std::string header = req.Header("cookie");
    std::size_t pos = 0;
    while (pos < header.size()) {
        std::size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string pair = header.substr(pos, end - pos);
        // Set before the continue below, so that an empty piece, as in "a=1;;b=2", still moves the
        // loop forward.
        pos = end + 1;
        // Cookies are parted by a semicolon and a space, so the second piece of "a=1; b=2" is "
        // b=2" and would not match the name "b" untrimmed.
        const std::size_t start = pair.find_first_not_of(' ');
        if (start == std::string::npos) continue;
        pair = pair.substr(start);
        // Cuts at the first equals sign only; a value that contains more of them, such as base64
        // padding, comes back whole.
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
    }
    return {};
}

// The proxy in front says whether the browser came over HTTPS; a client that claims it only makes
// its own cookie stricter.
bool OverHttps(const HttpRequest& req) {
    return req.Header("x-forwarded-proto") == "https";
}

// Adds a cookie, or deletes it when maxAge is 0. A browser replaces or deletes a cookie only under
// the same name and path, so the path must stay the same for setting and clearing. The value is
// written as it is and must not contain a semicolon.
void SetCookie(HttpResponse& res, const HttpRequest& req, const char* name, const std::string& value,
               std::int64_t maxAge) {
    // Secure depends on the connection because a browser may refuse such a cookie over plain HTTP,
    // and the sign-in form would then never match its cookie.
    res.headers.emplace_back("Set-Cookie", std::string(name) + "=" + value + "; Path=/dashboard; Max-Age=" +
                                               std::to_string(maxAge) + "; HttpOnly; SameSite=Strict" +
                                               (OverHttps(req) ? "; Secure" : ""));
}

// Refuses a form body larger than any of the dashboard's before it is read.
std::optional<HttpResponse> SmallForm(const HttpRequest& req) {
    const std::string length = req.Header("content-length");
    std::uint64_t bytes = 0;
    auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), bytes);
    // Only a length that is a whole number above the limit is refused here: 8193 gets the 413,
    // 8192 passes. A missing or unreadable length, or one too big for 64 bits, also passes, and
    // Form applies the limit to the body itself.
    if (ec == std::errc() && end == length.data() + length.size() && bytes > kMaxFormBytes)
        return HttpResponse{413, "text/plain; charset=utf-8", "Formulario demasiado grande", {}};
    return std::nullopt;
}

// An oversized body reads as a form without fields, so its token is missing too and the handlers
// treat it like any form that fails the token check.
std::map<std::string, std::string> Form(const HttpRequest& req) {
    return req.body.size() > kMaxFormBytes ? std::map<std::string, std::string>{} : DecodeForm(req.body);
}

// Returns a reference into the map, or to a shared empty string when the field is missing. The map
// must outlive the reference; with a temporary map, copy the result or use it within the same
// statement.
const std::string& Field(const std::map<std::string, std::string>& form, const char* name) {
    static const std::string none;
    auto it = form.find(name);
    return it == form.end() ? none : it->second;
}

// The server's local day as zero-padded text, such as "2024-03-05". The padding makes text order
// equal date order.
std::string LocalToday() {
    std::time_t t = std::time(nullptr);
    // localtime_r fills this function's own struct, so requests on different threads do not share
    // a buffer as they would with localtime.
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
}

} // namespace

// The member of staff behind one request. The token is the session cookie's raw value, kept for
// checking forms and signing out; the pages are given only the frame, which holds the form token
// derived from it.
struct DashboardRoutes::Staff {
    std::string name;
    std::string token;
    PageFrame frame;
};

// A caller can supply its own function for today's date, for instance to fix the day; without one
// the server's local day is used.
DashboardRoutes::DashboardRoutes(DashboardStore& store, DashboardOptions options)
    : store(store), auth(store, std::move(options.auth)),
      towns(std::move(options.towns), options.townIdOffset), lessons(options.lessonSources),
      today(options.today ? std::move(options.today) : LocalToday) {}

// Asks for the date at each call, so a server that keeps running moves on to the new day by
// itself.
std::string DashboardRoutes::Today() const {
    return today();
}

// Returns nothing when the cookie is absent or its session is not accepted; callers must check
// this before touching the store. The filter comes from the query string, so it is filled in for
// POST requests too, from the address they were sent to.
std::optional<DashboardRoutes::Staff> DashboardRoutes::SignedIn(const HttpRequest& req) {
    Staff staff;
    staff.token = CookieValue(req, SessionCookie);
    std::optional<std::string> name = auth.StaffOf(staff.token);
    if (!name) return std::nullopt;
    staff.name = *name;
    staff.frame.staffName = *name;
    staff.frame.formToken = DashboardAuth::FormToken(staff.token);
    // Points at this object's own catalog, so a frame must not outlive the DashboardRoutes that
    // made it.
    staff.frame.lessons = &lessons;
    staff.frame.filter = ReadFilter(DecodeForm(req.query), towns);
    return staff;
}

// The common path of the read-only pages. The build function runs only for signed-in staff, and
// the Staff it receives is gone once it returns.
HttpResponse DashboardRoutes::Page(const HttpRequest& req,
                                   const std::function<std::string(const Staff&)>& build) {
    std::optional<Staff> staff = SignedIn(req);
    if (!staff) return Redirect(kSignInPath);
    return Html(200, build(*staff));
}

RegistrationFigures DashboardRoutes::RegistrationsOf(const PageFilter& filter) {
    // The selection narrows both queries, while the department is also passed by itself to the
    // function that combines their results.
    return Registrations(towns, store.LearnersByTown(filter.selection), store.LearnersByDay(filter.selection),
                         filter.department);
}

// Shows the form for a first visit and for every failed attempt, with the status and message to
// match. Each call replaces the cookie, so a form still open in another tab no longer matches;
// posting it gives the 403 and a new form.
HttpResponse DashboardRoutes::SignInPage(const HttpRequest& req, int status, const std::string& message,
                                         const std::string& name) {
    // A fresh token for the form, in a cookie of its own: a page of another site can post the
    // form but cannot read the cookie to fill in the field.
    const std::string token = DashboardAuth::NewToken();
    HttpResponse res = Html(status, pages::SignIn(DashboardAuth::FormToken(token), message, name));
    SetCookie(res, req, SignInCookie, token, 3600);
    return res;
}

HttpResponse DashboardRoutes::SignInPost(const HttpRequest& req) {
    const std::map<std::string, std::string> form = Form(req);
    const std::string& name = Field(form, "usuario");
    // Checked before the password, so a form that fails here never reaches SignInStaff.
    if (!DashboardAuth::FormTokenMatches(CookieValue(req, SignInCookie), Field(form, "csrf")))
        return SignInPage(
            req, 403, "La página de entrada caducó o no vino de este servidor; vuelva a intentarlo.", name);
    DashboardAuth::SignIn result =
        auth.SignInStaff(name, Field(form, "contrasena"), ClientKey(req.remoteAddress));
    switch (result.outcome) {
    case DashboardAuth::Outcome::SignedIn: {
        engine::Log::Info("Dashboard: staff " + name + " signed in");
        HttpResponse res = Redirect("/dashboard/");
        SetCookie(res, req, SessionCookie, result.token, auth.SessionSeconds());
        // The sign-in token has done its work; from here on, forms are checked against the session
        // token.
        SetCookie(res, req, SignInCookie, "", 0);
        return res;
    }
    case DashboardAuth::Outcome::Refused:
        // An unknown name is left out of the log, because it can be anything typed into the field,
        // even a password.
        engine::Log::Warning(result.knownName
                                 ? "Dashboard: failed sign-in of staff " + name
                                 : std::string("Dashboard: failed sign-in with an unknown staff name"));
        return SignInPage(req, 401, "Usuario o contraseña incorrectos.", name);
    case DashboardAuth::Outcome::Blocked:
        break;
    }
    engine::Log::Warning(result.knownName ? "Dashboard: sign-in of staff " + name + " blocked after failures"
                                          : std::string("Dashboard: sign-in blocked after failures"));
    // Rounds up to whole minutes, so that nobody is told to return too early: 60 seconds give 1
    // minute, 61 give 2. The lower bound avoids showing "0 minutos".
    const std::int64_t minutes = std::max<std::int64_t>(1, (result.retryAfter + 59) / 60);
    HttpResponse res = SignInPage(req, 429,
                                  "Demasiados intentos fallidos. Intente de nuevo en " +
                                      std::to_string(minutes) + (minutes == 1 ? " minuto." : " minutos."),
                                  name);
    res.headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(1, result.retryAfter)));
    return res;
}

HttpResponse DashboardRoutes::SignOutPost(const HttpRequest& req) {
    std::optional<Staff> staff = SignedIn(req);
    if (!staff) return Redirect(kSignInPath);
    if (!DashboardAuth::FormTokenMatches(staff->token, Field(Form(req), "csrf")))
        return Answer(403, "text/plain; charset=utf-8", "Formulario no válido");
    // Ends the session on the server as well as in the browser; clearing the cookie alone would
    // leave a copied token usable. The name logged next is staff's own copy.
    auth.SignOut(staff->token);
    engine::Log::Info("Dashboard: staff " + staff->name + " signed out");
    HttpResponse res = Redirect(kSignInPath);
    SetCookie(res, req, SessionCookie, "", 0);
    return res;
}

// Searches by POST and then redirects, so the number typed in stays out of the address and the
// browser history.
HttpResponse DashboardRoutes::SearchPost(const HttpRequest& req) {
    std::optional<Staff> staff = SignedIn(req);
    if (!staff) return Redirect(kSignInPath);
    const std::map<std::string, std::string> form = Form(req);
    if (!DashboardAuth::FormTokenMatches(staff->token, Field(form, "csrf")))
        return Html(403, pages::LearnerSearch(staff->frame,
                                              "El formulario no vino de esta página; vuelva a buscar."));
    const std::string& wanted = Field(form, "buscar");
    std::optional<std::int64_t> userId;
    // An empty or overlong text skips the query and gets the same answer as a learner who was not
    // found.
    if (!wanted.empty() && wanted.size() <= 64) userId = store.FindLearner(wanted);
    if (!userId)
        return Html(404, pages::LearnerSearch(staff->frame,
                                              "Ningún estudiante tiene ese número de identidad o teléfono."));
    // The learner's id goes in the query, which the access log leaves out.
    return Redirect("/dashboard/estudiante?id=" + std::to_string(*userId));
}

HttpResponse DashboardRoutes::LearnerPage(const HttpRequest& req) {
    std::optional<Staff> staff = SignedIn(req);
    if (!staff) return Redirect(kSignInPath);
    // Copied, not bound to a reference: the decoded map is a temporary that is gone after this
    // statement.
    const std::string id = Field(DecodeForm(req.query), "id");
    std::int64_t userId = 0;
    auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), userId);
    std::optional<LearnerDetails> learner;
    // The whole text must be a positive number. "12x" stops before the end, "-5" and "0" fail the
    // last test, and an empty id does not parse; all of them end in the 404 without a query.
    if (ec == std::errc() && end == id.data() + id.size() && userId > 0) learner = store.Learner(userId);
    if (!learner) return Html(404, pages::NotFound(staff->frame));
    // Written only once the learner was found, so the log records which member of staff saw whose
    // data.
    engine::Log::Info("Dashboard: staff " + staff->name + " opened the page of learner " +
                      std::to_string(learner->userId));
    return Html(200, pages::Learner(staff->frame, towns, *learner));
}

// Offers the figures of the pages as files, under the same filter fields in the query.
HttpResponse DashboardRoutes::Download(const HttpRequest& req) {
    std::optional<Staff> staff = SignedIn(req);
    if (!staff) return Redirect(kSignInPath);
    const std::string table = Field(DecodeForm(req.query), "tabla");
    const PageFilter& filter = staff->frame.filter;
    std::string body;
    if (table == "registros-departamentos") {
        body = csv::Departments(RegistrationsOf(filter));
    } else if (table == "registros-municipios") {
        body = csv::Municipalities(RegistrationsOf(filter));
    } else if (table == "registros-semanas") {
        body = csv::Weeks(RegistrationsOf(filter));
    } else if (table == "lecciones") {
        body = csv::Lessons(
            backend::Lessons(store.LessonFigures(filter.selection), RegistrationsOf(filter).total, lessons));
    } else if (table == "pantallas") {
        body = csv::Screens(filter.lessonId,
                            backend::Screens(store.TopicFigures(filter.lessonId, filter.selection)), lessons);
    } else if (table == "tabletas") {
        body = csv::Devices(backend::Devices(store.Devices(filter.selection), filter.selection, Today()));
    } else {
        return Html(404, pages::NotFound(staff->frame));
    }
    // By now the table equals one of the names compared above, so no other text from the request
    // gets into the log line or the file name.
    engine::Log::Info("Dashboard: staff " + staff->name + " downloaded " + table + ".csv");
    HttpResponse res = Answer(200, "text/csv; charset=utf-8", std::move(body));
    res.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + table + ".csv\"");
    return res;
}

// The handlers capture this object, so it must stay alive for as long as the server can call them.
void DashboardRoutes::AddTo(HttpServer& http) {
    http.Route("GET", "/dashboard", [](const HttpRequest&) {
        HttpResponse res{301, "", "", {}};
        res.headers.emplace_back("Location", "/dashboard/");
        return res;
    });
    http.Route("GET", kSignInPath, [this](const HttpRequest& req) {
        // Someone already signed in goes straight to the summary instead of being shown the form.
        if (auth.StaffOf(CookieValue(req, SessionCookie))) return Redirect("/dashboard/");
        return SignInPage(req, 200, "", "");
    });
    // Like the other POST routes, this one passes SmallForm along, which can refuse the request by
    // its declared length.
    http.Route(
        "POST", kSignInPath, [this](const HttpRequest& req) { return SignInPost(req); }, SmallForm);
    http.Route(
        "POST", "/dashboard/salir", [this](const HttpRequest& req) { return SignOutPost(req); }, SmallForm);
    http.Route(
        "POST", "/dashboard/estudiantes", [this](const HttpRequest& req) { return SearchPost(req); },
        SmallForm);
    http.Route("GET", "/dashboard/estudiante", [this](const HttpRequest& req) { return LearnerPage(req); });
    http.Route("GET", "/dashboard/descargas", [this](const HttpRequest& req) { return Download(req); });

    http.Route("GET", "/dashboard/", [this](const HttpRequest& req) {
        return Page(req, [this](const Staff& s) {
            const PageFilter& f = s.frame.filter;
            RegistrationFigures r = RegistrationsOf(f);
            std::vector<LessonRow> lessonRows =
                backend::Lessons(store.LessonFigures(f.selection), r.total, lessons);
            // The summary counts every device of the place, whenever it last synced.
            DashboardFilter place = f.selection;
            place.fromDay.clear();
            place.toDay.clear();
            return pages::Summary(s.frame, towns, r, lessonRows,
                                  backend::Devices(store.Devices(place), place, Today()));
        });
    });
    http.Route("GET", "/dashboard/registros", [this](const HttpRequest& req) {
        return Page(req, [this](const Staff& s) {
            return pages::Registrations(s.frame, towns, RegistrationsOf(s.frame.filter));
        });
    });
    http.Route("GET", "/dashboard/lecciones", [this](const HttpRequest& req) {
        return Page(req, [this](const Staff& s) {
            const std::int64_t registered = RegistrationsOf(s.frame.filter).total;
            return pages::Lessons(
                s.frame, towns,
                backend::Lessons(store.LessonFigures(s.frame.filter.selection), registered, lessons),
                registered);
        });
    });
    http.Route("GET", "/dashboard/pantallas", [this](const HttpRequest& req) {
        return Page(req, [this](const Staff& s) {
            std::vector<int> ids = store.LessonIds();
            // A copy, because the lesson may be replaced below and the Staff passed in is const.
            PageFrame frame = s.frame;
            if (std::find(ids.begin(), ids.end(), frame.filter.lessonId) == ids.end())
                frame.filter.lessonId = ids.empty() ? 0 : ids.front();
            std::vector<ScreenRow> screens;
            // With no lessons in the store the id is 0, so the query is skipped and the page gets
            // an empty table.
            if (frame.filter.lessonId > 0)
                screens = backend::Screens(store.TopicFigures(frame.filter.lessonId, frame.filter.selection));
            return pages::Screens(frame, towns, ids, screens);
        });
    });
    http.Route("GET", "/dashboard/tabletas", [this](const HttpRequest& req) {
        return Page(req, [this](const Staff& s) {
            const DashboardFilter& f = s.frame.filter.selection;
            return pages::Devices(s.frame, towns, backend::Devices(store.Devices(f), f, Today()));
        });
    });
    http.Route("GET", "/dashboard/estudiantes", [this](const HttpRequest& req) {
        return Page(req, [](const Staff& s) { return pages::LearnerSearch(s.frame, ""); });
    });
}

} // namespace backend
