#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include <pthread.h>

#include "BackendOptions.h"
#include "BackendServer.h"
#include "BackendService.h"
#include "DashboardRoutes.h"
#include "PasswordVault.h"
#include "PostgresBackendStore.h"
#include "PostgresDashboardStore.h"
#include "SqliteBackendStore.h"
#include "SqliteDashboardStore.h"
#include "StaffCommand.h"
#include "TownsData.h"

namespace {

struct Stores {
    std::unique_ptr<backend::BackendStore> app;
    std::unique_ptr<backend::DashboardStore> dashboard;
};

// The app's tables first: the dashboard's summaries are kept from them.
Stores OpenStores(const backend::BackendOptions& options) {
    using namespace backend;
    Stores stores;
    if (IsPostgresUri(options.db)) {
        stores.app = std::make_unique<PostgresBackendStore>(options.db,
                                                            static_cast<std::size_t>(options.dbConnections));
        stores.dashboard = std::make_unique<PostgresDashboardStore>(options.db);
    } else {
        stores.app = std::make_unique<SqliteBackendStore>(options.db);
        stores.dashboard = std::make_unique<SqliteDashboardStore>(options.db);
    }
    return stores;
}

} // namespace

int main(int argc, char** argv) {
    using namespace backend;
    ParsedOptions parsed = ParseBackendOptions({argv + 1, argv + argc}, std::getenv("TOVRA_APP_TOKEN"),
                                               std::getenv("TOVRA_BACKEND_KEY"));
    if (parsed.options.help) {
        std::cout << BackendUsage();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "tovra-backend: " << parsed.error << "\n\n" << BackendUsage();
        return 2;
    }
    const BackendOptions& options = parsed.options;

    if (!options.addStaff.empty() || !options.removeStaff.empty()) {
        try {
            Stores stores = OpenStores(options);
            if (!options.addStaff.empty())
                return AddStaff(*stores.dashboard, options.addStaff, TerminalPasswordReader(),
                                PasswordHasher::DefaultIterations, std::cout, std::cerr);
            return RemoveStaff(*stores.dashboard, options.removeStaff, std::cout, std::cerr);
        } catch (const std::exception& e) {
            std::cerr << "tovra-backend: " << e.what() << "\n";
            return 1;
        }
    }

    ServiceOptions serviceOptions;
    serviceOptions.sessionRate = options.sessionRate;
    if (options.townsFile.empty()) {
        serviceOptions.towns = ParseTownsCsv(BuiltInTownsCsv());
    } else {
        std::ifstream in(options.townsFile, std::ios::binary);
        if (!in) {
            std::cerr << "tovra-backend: cannot read " << options.townsFile << "\n";
            return 1;
        }
        std::ostringstream text;
        text << in.rdbuf();
        serviceOptions.towns = ParseTownsCsv(text.str());
    }

    // Signals go to the waiting main thread only, not to the server's threads.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        if (!options.keyHex.empty()) {
            serviceOptions.passwordKey = *PasswordVault::KeyFromHex(options.keyHex);
        } else {
            bool created = false;
            serviceOptions.passwordKey = PasswordVault::LoadOrCreateKeyFile(options.keyFile, &created);
            if (created) std::cerr << "tovra-backend: made a new password key in " << options.keyFile << "\n";
        }
        Stores stores = OpenStores(options);
        DashboardOptions dashboardOptions;
        dashboardOptions.towns = serviceOptions.towns;
        dashboardOptions.townIdOffset = options.townIdOffset;
        dashboardOptions.lessonSources = BuiltInLessonSources();
        DashboardRoutes dashboard(*stores.dashboard, std::move(dashboardOptions));
        BackendService service(*stores.app, std::move(serviceOptions));
        HttpServer::Options serverOptions;
        serverOptions.maxConnectionsPerClient = options.clientConnections;
        serverOptions.workers = options.workers;
        serverOptions.trustedProxies = options.trustedProxies;
        BackendServer server(service, options.token, serverOptions);
        server.AddRoutes([&dashboard](HttpServer& http) { dashboard.AddTo(http); });
        int port = server.Bind(options.host, options.port);
        if (port < 0) {
            std::cerr << "tovra-backend: cannot listen on " << options.host << ":" << options.port << "\n";
            return 1;
        }
        server.Start();
        std::cout << "tovra-backend listening on http://" << options.host << ":" << port << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "tovra-backend: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
