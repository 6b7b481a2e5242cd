/*
 * Builds requests to the backend from a configured host, a version path and the app token header,
 * and tests whether a connection exists. GET and POST join currentURL to the path they are given,
 * start the request through HttpClient and pass it to Started, which also runs a waiting routine
 * on the singleton. The caller gets the same shared request back and can await it. The
 * connectivity check goes its own way: it asks a separately configured address without the token
 * and reports through one of two delegates.
 */
#include "backend/TovraCommunications.h"

#include "core/TovraApp.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"

namespace Tovra::Framework::Managers {

TOVRA_REGISTER_TYPE(TovraCommunications, "Tovra.Framework.Managers.TovraCommunications");

namespace {

bool Debug() {
    auto* app = TovraApp::Instance();
    return app && app->debug;
}

// The caller and the routine share the request. Without an instance no routine starts, yet the
// request is still returned.
std::shared_ptr<engine::HttpRequest> Started(std::shared_ptr<engine::HttpRequest> request) {
    if (auto* self = TovraCommunications::Instance())
        self->StartRoutine(TovraCommunications::WaitForRequest(request), "WaitForRequest");
    return request;
}

} // namespace

TovraCommunications::TovraCommunications() {
    // Only the exact text "Production" selects production; "production" or an empty setting gives
    // Development.
    URLType = engine::Config::Get(BackendSettings::urlType) == "Production" ? EUrlType::Production
                                                                            : EUrlType::Development;
}

void TovraCommunications::Register(engine::TypeBuilder<TovraCommunications>& t) {
    t.Base<engine::Component>();
    t.Setting("URLType", &TovraCommunications::URLType);
}

std::string TovraCommunications::TAK_APP_TOKEN() {
    return engine::Config::Get(BackendSettings::appToken);
}

// No slash is added between the parts, so a path must begin with one: "/user/update" on
// Development becomes the host plus "/wsmobile/v1/user/update".
std::string TovraCommunications::currentURL() {
    auto* self = Instance();
    if (!self) return {};
    switch (self->URLType) {
    case EUrlType::Development:
        return engine::Config::Get(BackendSettings::developmentHost) + "/wsmobile/v1";
    case EUrlType::Production:
        return engine::Config::Get(BackendSettings::productionHost) + "/api/wsmobile/v1";
    }
    return {};
}

std::shared_ptr<engine::HttpRequest> TovraCommunications::GET(const std::string& url) {
    return Started(
        engine::HttpClient::Instance().Get(currentURL() + url, {{REST_WS_HEADER, TAK_APP_TOKEN()}}));
}

std::shared_ptr<engine::HttpRequest> TovraCommunications::POST(const std::string& url,
                                                               const engine::HttpFields* post) {
    // A null form is sent as an empty one.
    engine::HttpFields fields = post ? *post : engine::HttpFields{};
    return Started(
        engine::HttpClient::Instance().Post(currentURL() + url, fields, {{REST_WS_HEADER, TAK_APP_TOKEN()}}));
}

engine::Routine TovraCommunications::WaitForRequest(std::shared_ptr<engine::HttpRequest> request) {
    co_await request;
    (void)request->Error();
}

void TovraCommunications::CheckInternetConnectionFor(TovraApp& app) {
    engine::Ref<TovraApp> ref(&app);
    app.StartRoutine(CheckInternetConnection(
                         [ref] {
                             if (ref) ref->InternetConnectionOKDelegate();
                         },
                         [ref] {
                             if (ref) ref->InternetConnectionFailedDelegate();
                         }),
                     "CheckInternetConnection");
}

// The delegates are taken by value, so they live in the coroutine's frame until the answer
// arrives.
engine::Routine TovraCommunications::CheckInternetConnection(
    Quarn::Framework::Delegates::SimpleDelegate<> connectionOKDelegate,
    Quarn::Framework::Delegates::SimpleDelegate<> noConnectionDelegate) {
    if (Debug()) engine::Log::Info("Checking Internet connection...");
    std::string url = engine::Config::Get(BackendSettings::connectivityUrl);
    if (url.empty()) url = engine::Config::Get(BackendSettings::developmentHost);
    auto request = engine::HttpClient::Instance().Get(url);
    co_await request;
    if (request->IsError()) {
        if (Debug()) engine::Log::Error("Internet connection error: " + request->Error());
        if (noConnectionDelegate) noConnectionDelegate();
    } else {
        if (Debug()) engine::Log::Info("Internet connection found!");
        if (connectionOKDelegate) connectionOKDelegate();
    }
}

} // namespace Tovra::Framework::Managers
