#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Config.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

#include <memory>
#include <string>

namespace Tovra::Framework::Managers {

class TovraApp;

// The backend the deployment talks to.
namespace BackendSettings {
inline constexpr engine::ConfigSetting urlType{"urlType", "TOVRA_URL_TYPE", "Development",
                                               "Development or Production: which host the app talks to"};
inline constexpr engine::ConfigSetting developmentHost{"developmentHost", "TOVRA_DEVELOPMENT_HOST",
                                                       "http://127.0.0.1:8080",
                                                       "scheme and host of the development backend"};
inline constexpr engine::ConfigSetting productionHost{"productionHost", "TOVRA_PRODUCTION_HOST", "",
                                                      "scheme and host of the production backend"};
inline constexpr engine::ConfigSetting appToken{
    "appToken", "TOVRA_APP_TOKEN", "", "the app token the backend asks of every request (32 hex digits)",
    true};
inline constexpr engine::ConfigSetting connectivityUrl{
    "connectivityUrl", "TOVRA_CONNECTIVITY_URL", "",
    "the address the start-up's connectivity check asks; empty: the development host"};
inline constexpr const engine::ConfigSetting* all[] = {&urlType, &developmentHost, &productionHost, &appToken,
                                                       &connectivityUrl};
} // namespace BackendSettings

enum class EUrlType : int { Development = 0, Production = 1 };

// The one place HTTP requests to the backend are made: the base address of the selected backend,
// the app-token header, GET and form POST, and the connectivity check.
class TovraCommunications : public Quarn::Framework::Utils::MonoSingleton<TovraCommunications> {
public:
    static constexpr const char* REST_WS_HEADER = "X-Tovra-App-Token";

    TovraCommunications();

    EUrlType URLType = EUrlType::Development;

    // The app token comes from the deployment's settings ("appToken"), never from the content.
    static std::string TAK_APP_TOKEN();
    static std::string currentURL();

    static std::shared_ptr<engine::HttpRequest> GET(const std::string& url);
    static std::shared_ptr<engine::HttpRequest> POST(const std::string& url, const engine::HttpFields* post);
    static engine::Routine
    CheckInternetConnection(Quarn::Framework::Delegates::SimpleDelegate<> connectionOKDelegate,
                            Quarn::Framework::Delegates::SimpleDelegate<> noConnectionDelegate);
    // The start-up's check: its answer goes to the app manager's delegates, while it exists.
    static void CheckInternetConnectionFor(TovraApp& app);
    static engine::Routine WaitForRequest(std::shared_ptr<engine::HttpRequest> request);

    static void Register(engine::TypeBuilder<TovraCommunications>& t);
};

} // namespace Tovra::Framework::Managers
