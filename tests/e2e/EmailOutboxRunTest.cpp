// The program as a user runs it with mail waiting: pictures left in its outbox by an earlier run go
// out once it starts online, and a picture sent from the e-mail screen reaches the typed address.
#include "TovraProcess.h"
#include "support/LoopbackBackend.h"
#include "support/LoopbackSmtp.h"

#include "engine/core/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using namespace testsupport::mime;

// The port is read from the running server, so the LoopbackSmtp must already be up when this is
// called. The dummy drivers let the program run with no display or sound device.
std::vector<std::string> MailEnv(const testsupport::LoopbackSmtp& smtp) {
    return {"TOVRA_SMTP_HOST=127.0.0.1", "TOVRA_SMTP_PORT=" + std::to_string(smtp.port),
            "TOVRA_SMTP_SECURITY=none",  "TOVRA_SMTP_FROM=tovra@example.org",
            "TOVRA_SMTP_TIMEOUT=5",      "TOVRA_AUDIO=none",
            "SDL_VIDEODRIVER=dummy",     "SDL_AUDIODRIVER=dummy"};
}

// The process id in the name keeps two runs at once apart. Ids get reused, so whatever an earlier
// process left under the same name is cleared first. The data folder is made here because the
// first test writes into it before the program starts.
fs::path FreshDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    return dir;
}

TEST(EmailOutboxRun, AnOnlineStartSendsTheWaitingPicturesAndDeletesThem) {
    fs::path dir = FreshDir("tovra_outbox_");
    testsupport::RealBackend backend((dir / "backend.db").string());
    testsupport::LoopbackSmtp smtp;
    // The file name carries the address: what follows the underscore is the recipient expected
    // below. Both files must be in place before the program starts.
    ASSERT_TRUE(
        engine::Files::WriteAtomic((dir / "data" / "Diploma_ana@example.org.jpg").string(), "diploma"));
    ASSERT_TRUE(engine::Files::WriteAtomic((dir / "data" / "Salud Financiera_beto@example.org.jpg").string(),
                                           "salud"));

    auto env = MailEnv(smtp);
    env.push_back("TOVRA_DEVELOPMENT_HOST=" + backend.base());
    env.push_back("TOVRA_APP_TOKEN=" + std::string(testsupport::kAppToken));
    env.push_back("TOVRA_CONNECTIVITY_URL=" + backend.base() + "/");
    // No script quits this run, so --run-for ends it, and both mails have to go out before then.
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--run-for", "12"},
                             dir / "output.txt", 120, env);
    EXPECT_EQ(run.status, 0) << run.output;
    auto mails = smtp.Mails();
    // Stops here on a wrong count, since mails[0] and mails[1] are indexed below. Those checks
    // also fix the order, ana before beto.
    ASSERT_EQ(mails.size(), 2u) << run.output;
    EXPECT_EQ(mails[0].rcptTo, std::vector<std::string>{"<ana@example.org>"});
    EXPECT_EQ(DecodeWords(Parse(mails[0].data).headers["Subject"]), "Tu diploma de Tovra");
    EXPECT_EQ(Decode(Parts(Parse(mails[0].data))[1].body), "diploma");
    EXPECT_EQ(mails[1].rcptTo, std::vector<std::string>{"<beto@example.org>"});
    EXPECT_FALSE(fs::exists(dir / "data" / "Diploma_ana@example.org.jpg"));
    EXPECT_FALSE(fs::exists(dir / "data" / "Salud Financiera_beto@example.org.jpg"));
    // Reached only when every ASSERT held; a failed one returns early and leaves the folder with
    // output.txt to look at.
    fs::remove_all(dir);
}

TEST(EmailOutboxRun, TheEmailScreenMailsThePictureToTheAddressTypedOnTheAppsKeyboard) {
    fs::path dir = FreshDir("tovra_email_screen_");
    testsupport::LoopbackSmtp smtp;
    // As on a tablet: the field brings up the app's own keyboard, each key a tap.
    std::string steps = "wait 0.2\n"
                        "click Canvas/Field\n"
                        "until-active Canvas/Keyboard/Letters 5\n"
                        "wait 0.5\n";
    // The address is 17 keys; Space adds an 18th character, which the field keeps but the
    // recipient and the attachment's name must not have.
    for (const char* key : {"c", "a", "r", "l", "a", "@", "e", "x", "a", "m", "p", "l", "e", ".", "o", "r",
                            "g", "Space", "Enter"})
        steps += std::string("click Canvas/Keyboard/Letters/Key_") + key + "\n";
    steps += "expect-text Canvas/Field/Text \"carla@example.org \"\n"
             "wait 0.5\n"
             "click Canvas/SendButton\n"
             "wait 3\n"
             "expect-log Message [Tu diploma de Tovra] sent.\n"
             "quit\n";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the program opens it.
    std::ofstream(dir / "script.txt") << steps;
    auto run = e2e::RunTovra({"--headless", "--data-dir", (dir / "data").string(), "--scene", "Email Demo",
                              "--script", (dir / "script.txt").string()},
                             dir / "output.txt", 60, MailEnv(smtp));
    EXPECT_EQ(run.status, 0) << run.output;
    auto mails = smtp.Mails();
    ASSERT_EQ(mails.size(), 1u) << run.output;
    EXPECT_EQ(mails[0].rcptTo, std::vector<std::string>{"<carla@example.org>"});
    auto parts = Parts(Parse(mails[0].data));
    ASSERT_EQ(parts.size(), 2u);
    std::string jpeg = Decode(parts[1].body);
    // FF D8 opens every JPEG. An empty attachment gives an empty substr, which fails the check
    // without throwing.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    EXPECT_NE(parts[1].headers["Content-Disposition"].find("Diploma_carla@example.org.jpg"),
              std::string::npos);
    // Gone from the outbox once sent.
    EXPECT_TRUE(engine::Files::List((dir / "data").string(), "*.jpg").empty());
    fs::remove_all(dir);
}

} // namespace
