// The dashboard in a real browser: Debian's headless Chromium, driven through ChromeDriver, signs in
// on the sign-in page, opens each page and takes a screenshot, which must show the charts' bars.
//
// TOVRA_E2E_SHOTS keeps the screenshots under <folder>/dashboard/ to look at them.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/evp.h>

#include "DashboardDates.h"
#include "DashboardFixture.h"
#include "engine/render/ImageCodec.h"

extern char** environ;

namespace {

using namespace dashboard_test;

// The program of that name in a folder of PATH, or nothing.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const std::filesystem::path candidate =
            std::filesystem::path(folders.substr(start, end - start)) / name;
        if (!candidate.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

std::vector<std::uint8_t> FromBase64(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return {};
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as bytes.
    if (!text.empty() && text.back() == '=') --size;
    if (text.size() > 1 && text[text.size() - 2] == '=') --size;
    bytes.resize(size);
    return bytes;
}

// ChromeDriver on a free loopback port, for as long as the object lives.
//
// Asked for port 0, ChromeDriver takes a free IPv4 port and then needs the same number on IPv6 too:
// when another program holds that number on [::1] it says "IPv6 port not available" and exits. Each
// start draws a new port, so a start that ends before naming its port is tried again.
class ChromeDriver {
public:
    explicit ChromeDriver(const std::string& exe) {
        for (int attempt = 0; attempt < kAttempts && port == 0; ++attempt)
            if (!Start(exe)) break;
    }
    ~ChromeDriver() { Stop(); }
    ChromeDriver(const ChromeDriver&) = delete;
    ChromeDriver& operator=(const ChromeDriver&) = delete;

    int Port() const { return port; }

private:
    static constexpr int kAttempts = 5;

    // Starts the program and reads its output until it names its port. False when it neither names
    // one nor ends (a start that ends without a port is worth another try, one that hangs is not).
    bool Start(const std::string& exe) {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {exe, "--port=0"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "ChromeDriver was started successfully on port N."
        std::string text;
        char c;
        pollfd p{out[0], POLLIN, 0};
        bool ended = false;
        while (pid > 0 && port == 0 && poll(&p, 1, 60000) > 0 && !(ended = read(out[0], &c, 1) != 1)) {
            text += c;
            const std::string marker = "started successfully on port ";
            std::size_t at = text.find(marker);
            if (c == '\n' && at != std::string::npos) port = std::atoi(text.c_str() + at + marker.size());
        }
        close(out[0]);
        if (port > 0) return true;
        Stop();
        return ended;
    }
    void Stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }

    pid_t pid = -1;
    int port = 0;
};

// The few WebDriver commands the test needs, each failing the test on an error answer.
class Browser {
public:
    static constexpr const char* kElement = "element-6066-11e4-a52e-4f735466cecf";

    Browser(int driverPort, const std::string& chromium, const std::string& profile)
        : client("127.0.0.1", driverPort) {
        client.set_read_timeout(std::chrono::seconds(120));
        Json args = {"--headless",
                     "--disable-gpu",
                     "--no-first-run",
                     "--disable-background-networking",
                     "--disable-component-update",
                     "--disable-sync",
                     "--disable-dev-shm-usage",
                     "--window-size=1280,2200",
                     "--user-data-dir=" + profile};
        // Chromium's sandbox refuses to start as root; anyone else keeps it.
        if (geteuid() == 0) args.push_back("--no-sandbox");
        Json caps = {{"capabilities",
                      {{"alwaysMatch",
                        {{"browserName", "chrome"},
                         {"goog:chromeOptions", {{"binary", chromium}, {"args", args}}}}}}}};
        Json answer = Call("POST", "/session", caps);
        session = answer["value"].value("sessionId", "");
    }
    ~Browser() {
        if (!session.empty()) Call("DELETE", "/session/" + session, nullptr);
    }

    bool Started() const { return !session.empty(); }

    void Open(const std::string& url) { Command("POST", "/url", {{"url", url}}); }
    std::string Url() { return Command("GET", "/url", nullptr)["value"].get<std::string>(); }
    // The address once a navigation that a click started has reached it: WebDriver may answer the
    // click while a redirect is still on its way.
    std::string WaitForUrl(const std::string& expected) {
        std::string url = Url();
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             url != expected && std::chrono::steady_clock::now() < until; url = Url())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return url;
    }
    std::string Title() { return Command("GET", "/title", nullptr)["value"].get<std::string>(); }

    std::vector<std::string> Find(const std::string& css) {
        Json found = Command("POST", "/elements", {{"using", "css selector"}, {"value", css}});
        std::vector<std::string> ids;
        for (const Json& e : found["value"])
            ids.push_back(e[kElement].get<std::string>());
        return ids;
    }
    void Type(const std::string& element, const std::string& text) {
        Command("POST", "/element/" + element + "/value", {{"text", text}});
    }
    void Click(const std::string& element) {
        Command("POST", "/element/" + element + "/click", Json::object());
    }
    std::vector<std::uint8_t> Screenshot() {
        return FromBase64(Command("GET", "/screenshot", nullptr)["value"].get<std::string>());
    }

private:
    Json Command(const std::string& method, const std::string& path, const Json& body) {
        return Call(method, "/session/" + session + path, body);
    }
    Json Call(const std::string& method, const std::string& path, const Json& body) {
        httplib::Result r = method == "GET"      ? client.Get(path)
                            : method == "DELETE" ? client.Delete(path)
                                                 : client.Post(path, body.dump(), "application/json");
        if (!r) {
            ADD_FAILURE() << method << " " << path << ": " << httplib::to_string(r.error());
            return Json::object();
        }
        Json answer = Json::parse(r->body, nullptr, false);
        EXPECT_EQ(r->status, 200) << method << " " << path << ": " << r->body.substr(0, 500);
        return answer.is_discarded() ? Json::object() : answer;
    }

    httplib::Client client;
    std::string session;
};

class DashboardBrowserTest : public DashboardFixture {
protected:
    DashboardBrowserTest() { namedLessons = true; }

    void SetUp() override {
        DashboardFixture::SetUp();
        if (HasFatalFailure()) return;
        AddProgramme();
    }

    // A programme's worth of learners over sixteen weeks, so that every chart has something to draw.
    void AddProgramme() {
        std::mt19937 random(7);
        const std::vector<Town> towns = ParseTownsCsv(BuiltInTownsCsv());
        for (int i = 0; i < 240; ++i) {
            const std::string idCode = "1501" + std::to_string(1980000000 + i);
            const int week = static_cast<int>(random() % 16);
            const std::string day =
                DayText(*DayNumber("2025-11-03") + week * 7 + static_cast<int>(random() % 7));
            // Most learners near the programme's first towns, as a real rollout goes.
            const std::size_t town = (random() % 3 == 0) ? random() % towns.size() : random() % 60;
            const std::string device = "tableta-" + std::to_string(random() % 12) + "@programa.hn";
            const std::string townId = std::to_string(town + 1);
            const std::string registered = day + " 09:00:00";
            const Learner l{idCode.c_str(), "Estudiante",      townId.c_str(), "7",
                            device.c_str(), registered.c_str()};
            const std::int64_t id = Register(l);
            const int lessons = static_cast<int>(random() % 6);
            for (int lesson = 1; lesson <= lessons; ++lesson) {
                const int reached = lesson < lessons ? 8 : 1 + static_cast<int>(random() % 8);
                std::vector<Screen> screens;
                for (int s = 1; s <= reached; ++s) {
                    // Screen 5 of each lesson is the hard one.
                    const bool hard = s == 5;
                    screens.push_back({s, 20 + static_cast<int>(random() % 40) + (hard ? 90 : 0),
                                       hard && random() % 2 ? 1 + static_cast<int>(random() % 3) : 0,
                                       random() % 10 == 0 ? 1 : 0});
                }
                Play(id, lesson, day, screens, day + " 18:00:00");
            }
        }
    }
};

struct Visit {
    const char* path;
    const char* file;
    const char* heading;
};

TEST_F(DashboardBrowserTest, SignsInAndEveryPageShowsItsCharts) {
    const std::string chromium = OnPath("chromium");
    const std::string driverExe = OnPath("chromedriver");
    if (chromium.empty() || driverExe.empty()) GTEST_SKIP() << "chromium and chromedriver are not on PATH";

    const char* keep = std::getenv("TOVRA_E2E_SHOTS");
    const std::filesystem::path shots =
        keep && *keep ? std::filesystem::path(keep) / "dashboard" : dir / "shots";
    std::filesystem::create_directories(shots);
    const std::filesystem::path profile = dir / "chromium-profile";
    std::filesystem::create_directories(profile);

    ChromeDriver driver(driverExe);
    ASSERT_GT(driver.Port(), 0) << "chromedriver did not start";
    Browser browser(driver.Port(), chromium, profile.string());
    ASSERT_TRUE(browser.Started());
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    // Signing in as a person does: the form, typed fields, the button.
    browser.Open(base + "/dashboard/");
    EXPECT_EQ(browser.Url(), base + "/dashboard/entrar");
    auto name = browser.Find("input[name=usuario]");
    auto password = browser.Find("input[name=contrasena]");
    auto enter = browser.Find("form button[type=submit]");
    ASSERT_EQ(name.size(), 1u);
    ASSERT_EQ(password.size(), 1u);
    ASSERT_EQ(enter.size(), 1u);
    browser.Type(name[0], kStaff);
    browser.Type(password[0], kStaffPassword);
    browser.Click(enter[0]);
    ASSERT_EQ(browser.WaitForUrl(base + "/dashboard/"), base + "/dashboard/");

    const Visit visits[] = {
        {"/dashboard/", "resumen.png", "Resumen"},
        {"/dashboard/registros", "registros.png", "Registros"},
        {"/dashboard/lecciones", "lecciones.png", "Lecciones"},
        {"/dashboard/pantallas?leccion=1", "pantallas.png", "Pantallas"},
        {"/dashboard/tabletas", "tabletas.png", "Tabletas"},
        {"/dashboard/registros?departamento=Atl%C3%A1ntida&desde=2025-12-01", "registros-atlantida.png",
         "Registros"},
    };
    for (const Visit& v : visits) {
        browser.Open(base + v.path);
        EXPECT_EQ(browser.Title(), std::string(v.heading) + " · Tovra") << v.path;
        EXPECT_GT(browser.Find("svg.chart rect.bar").size(), 2u) << v.path;
        const std::vector<std::uint8_t> png = browser.Screenshot();
        ASSERT_FALSE(png.empty()) << v.path;
        std::ofstream(shots / v.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // The bars are drawn: the chart's blue covers a fair patch of the picture.
        auto picture = engine::ImageCodec::Decode(png);
        ASSERT_TRUE(picture) << v.path;
        int blue = 0;
        for (const engine::Color32& c : picture->GetPixels())
            if (std::abs(c.r - 0x2f) < 8 && std::abs(c.g - 0x6f) < 8 && std::abs(c.b - 0xb0) < 8) ++blue;
        EXPECT_GT(blue, 2000) << v.path << ": " << blue << " pixels of bar colour";
    }

    // The learner search, as staff use it, ends on the learner's own page.
    browser.Open(base + "/dashboard/estudiantes");
    auto search = browser.Find("input[name=buscar]");
    ASSERT_EQ(search.size(), 1u);
    browser.Type(search[0], kLearners[2].idCode);
    browser.Click(browser.Find("main form button[type=submit]").at(0));
    EXPECT_EQ(browser.WaitForUrl(base + "/dashboard/estudiante?id=" + std::to_string(ids[2])),
              base + "/dashboard/estudiante?id=" + std::to_string(ids[2]));
    EXPECT_EQ(browser.Title(), "Carlos Apellido · Tovra");
    const std::vector<std::uint8_t> png = browser.Screenshot();
    std::ofstream(shots / "estudiante.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    // Signing out with the header's button ends on the sign-in page, and the pages are closed again.
    browser.Click(browser.Find("header form button").at(0));
    EXPECT_EQ(browser.WaitForUrl(base + "/dashboard/entrar"), base + "/dashboard/entrar");
    browser.Open(base + "/dashboard/lecciones");
    EXPECT_EQ(browser.Url(), base + "/dashboard/entrar");
}

} // namespace
