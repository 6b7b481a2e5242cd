#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BackendRecords.h"
#include "DashboardAuth.h"
#include "DashboardFigures.h"
#include "DashboardPages.h"
#include "DashboardStore.h"

namespace backend {

class HttpServer;
struct HttpRequest;
struct HttpResponse;

struct DashboardOptions {
    DashboardAuthOptions auth;
    std::vector<Town> towns;
    // The app's municipalitiesIndexOffset: a learner's town_id is the municipality's position in
    // the list plus this.
    int townIdOffset = 1;
    // The lesson sources the names of lessons and screens come from (BuiltInLessonSources()).
    std::vector<std::string_view> lessonSources;
    // "YYYY-MM-DD" of today, for the days since a device's last sync; local time by default.
    std::function<std::string()> today;
};

// The programme dashboard under /dashboard/: its own sign-in for staff accounts, a session cookie
// scoped to its paths, form tokens on every form that changes something, and pages in Spanish.
// It reads no app token, and the app's endpoints read no cookie, so neither opens the other.
class DashboardRoutes {
public:
    static constexpr const char* SessionCookie = "tovra_sesion";
    static constexpr const char* SignInCookie = "tovra_entrada";

    DashboardRoutes(DashboardStore& store, DashboardOptions options);

    void AddTo(HttpServer& http);

private:
    struct Staff;
    // The signed-in staff member of the request, or nothing (the caller then answers with a
    // redirect to the sign-in page).
    std::optional<Staff> SignedIn(const HttpRequest& req);
    HttpResponse Page(const HttpRequest& req, const std::function<std::string(const Staff&)>& build);

    HttpResponse SignInPage(const HttpRequest& req, int status, const std::string& message,
                            const std::string& name);
    HttpResponse SignInPost(const HttpRequest& req);
    HttpResponse SignOutPost(const HttpRequest& req);
    HttpResponse SearchPost(const HttpRequest& req);
    HttpResponse LearnerPage(const HttpRequest& req);
    HttpResponse Download(const HttpRequest& req);
    // Learners by place and week for the filter.
    RegistrationFigures RegistrationsOf(const PageFilter& filter);
    std::string Today() const;

    DashboardStore& store;
    DashboardAuth auth;
    TownMap towns;
    LessonCatalog lessons;
    std::function<std::string()> today;
};

} // namespace backend
