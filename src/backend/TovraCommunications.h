#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpClient.h"

#include <memory>
#include <string>

namespace Tovra::Framework::Managers {

class TovraApp;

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
