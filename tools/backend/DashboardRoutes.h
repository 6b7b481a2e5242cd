#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BackendRecords.h"
#include "DashboardAuth.h"
#include "DashboardFigures.h"
#include "DashboardStore.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace backend {

struct DashboardOptions {
    DashboardAuthOptions auth;
    std::vector<Town> towns;
    // The app's municipalitiesIndexOffset: a learner's town_id is the municipality's position in
    // the list plus this.
    int townIdOffset = 1;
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

    void AddTo(httplib::Server& http);

private:
    struct Staff;
    // The signed-in staff member of the request; false (and a redirect to the sign-in page) when
    // there is none.
    bool SignedIn(const httplib::Request& req, httplib::Response& res, Staff& staff);
    void Page(const httplib::Request& req, httplib::Response& res,
              const std::function<std::string(const Staff&)>& build);

    void ShowSignIn(const httplib::Request& req, httplib::Response& res, int status,
                    const std::string& message, const std::string& name);
    void SignInPost(const httplib::Request& req, httplib::Response& res);
    void SignOutPost(const httplib::Request& req, httplib::Response& res);
    void SearchPost(const httplib::Request& req, httplib::Response& res);
    void LearnerPage(const httplib::Request& req, httplib::Response& res);
    void Download(const httplib::Request& req, httplib::Response& res);

    std::string Today() const;

    DashboardStore& store;
    DashboardAuth auth;
    TownMap towns;
    std::function<std::string()> today;
};

} // namespace backend
