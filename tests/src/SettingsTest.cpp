// The deployment's settings as the app declares them: the names, variables and defaults the README
// and `tovra --help` give, and the secrets that never reach the log.
#include "engine/core/Config.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What one setting is expected to declare, held as text even for numbers and flags, since the
// declared defaults are compared as strings.
struct Documented {
    const char* name;
    const char* environment;
    const char* fallback;
    bool secret;
};

// Settings are looked up by name, so the order of the rows does not matter. A setting that is
// added, removed or given another default needs its row changed here too.
const Documented kDocumented[] = {
    {"urlType", "TOVRA_URL_TYPE", "Development", false},
    {"developmentHost", "TOVRA_DEVELOPMENT_HOST", "http://127.0.0.1:8080", false},
    {"productionHost", "TOVRA_PRODUCTION_HOST", "", false},
    {"appToken", "TOVRA_APP_TOKEN", "", true},
    {"connectivityUrl", "TOVRA_CONNECTIVITY_URL", "", false},
    {"httpConnectTimeoutSeconds", "TOVRA_HTTP_CONNECT_TIMEOUT", "10", false},
    {"httpStallSeconds", "TOVRA_HTTP_STALL", "30", false},
    {"httpTimeoutSeconds", "TOVRA_HTTP_TIMEOUT", "60", false},
    {"httpMaxAnswerBytes", "TOVRA_HTTP_MAX_ANSWER_BYTES", "16777216", false},
    {"smtpHost", "TOVRA_SMTP_HOST", "", false},
    {"smtpPort", "TOVRA_SMTP_PORT", "587", false},
    {"smtpSecurity", "TOVRA_SMTP_SECURITY", "starttls", false},
    {"smtpFrom", "TOVRA_SMTP_FROM", "", false},
    {"smtpUser", "TOVRA_SMTP_USER", "", false},
    {"smtpPassword", "TOVRA_SMTP_PASSWORD", "", true},
    {"smtpCaFile", "TOVRA_SMTP_CA_FILE", "", false},
    {"smtpTimeoutSeconds", "TOVRA_SMTP_TIMEOUT", "30", false},
    {"webcam", "TOVRA_WEBCAM", "auto", false},
    {"audio", "TOVRA_AUDIO", "", false},
    {"deviceEmail", "TOVRA_DEVICE_EMAIL", "", false},
    {"developerKeys", "TOVRA_DEVELOPER_KEYS", "false", false},
};

TEST(AppSettings, EveryDocumentedSettingIsDeclaredWithItsVariableDefaultAndSecrecy) {
    const auto declared = engine::Config::Declared();
    // The loop below finds rows that are not declared; the equal count catches the opposite case,
    // a declared setting with no row.
    EXPECT_EQ(declared.size(), std::size(kDocumented));
    const std::string help = engine::Config::Describe();
    for (const Documented& d : kDocumented) {
        SCOPED_TRACE(d.name);
        const engine::ConfigSetting* found = nullptr;
        for (auto* s : declared)
            if (std::string(s->name) == d.name) found = s;
        // Must be fatal, because the checks below dereference the pointer.
        ASSERT_TRUE(found);
        EXPECT_STREQ(found->environment, d.environment);
        // Compares the characters, not the addresses of the two strings.
        EXPECT_STREQ(found->fallback, d.fallback);
        EXPECT_EQ(found->secret, d.secret);
        EXPECT_NE(std::string(found->help), "");
        // Looks for text such as "  smtpPort (TOVRA_SMTP_PORT". The leading spaces keep a name
        // from matching as the tail of a longer one, and whatever follows the variable is left
        // open.
        EXPECT_NE(help.find(std::string("  ") + d.name + " (" + d.environment), std::string::npos);
    }
}

} // namespace
