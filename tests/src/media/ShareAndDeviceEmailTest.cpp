/*
 * Checks two components from the outside. Pressing the share button must write the camera's
 * picture to its own file and hand that path to the desktop's opener, and the e-mail label must
 * show the configured account. The opener is replaced through PATH for the length of a test, so
 * the real program search is exercised without opening anything.
 */
#include "media/ButtonEffectSShare.h"
#include "media/GetUserEmail.h"

#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/TextureAsset.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// PATH pointed at a stand-in for the desktop's handler, which writes down the arguments it got.
class FakeOpener {
public:
    FakeOpener() {
        // The process id keeps test processes running side by side out of each other's directory.
        dir = fs::temp_directory_path() / ("fake-opener-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        {
            std::ofstream script(dir / "xdg-open");
            // The arguments go to a temporary name and are then renamed, so Args() sees either no
            // file or a complete one.
            script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                      "mv \"$0.args.tmp\" \"$0.args\"\n";
        }
        fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        // Copied at once, because setenv may invalidate the pointer getenv returned.
        oldPath = path ? path : "";
        ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    }
    ~FakeOpener() {
        ::setenv("PATH", oldPath.c_str(), 1);
        fs::remove_all(dir);
    }
    std::optional<std::string> Args() const { return engine::Files::Read((dir / "xdg-open.args").string()); }

    fs::path dir;
    std::string oldPath;
};

TEST(ButtonEffectSShare, WritesThePictureApartFromTheOutboxAndHandsItToTheDesktop) {
    engine::testing::Harness h;
    FakeOpener opener;
    auto* camera = h.Create("DiagnosticsCamera")->AddComponent<engine::Camera>();
    camera->targetTexture = std::make_shared<engine::RenderTexture>(16, 8);
    camera->targetTexture->texture.Fill({0, 0, 255, 255});
    auto* share = h.Create("Share")->AddComponent<ButtonEffectSShare>();
    h.StepFrames(1);

    share->OnPointerUp();
    const std::string path = ButtonEffectSShare::SharedFilePath();
    auto picture = engine::ImageCodec::LoadFile(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 16);
    // Nothing beside the outbox's pictures, which the queue would mail or delete.
    EXPECT_TRUE(engine::Files::List(h.dataDir(), "*.jpg").empty());
    // The opener runs as a separate process, so its result is awaited rather than expected at
    // once.
    ASSERT_TRUE(h.WaitFor([&] { return opener.Args().has_value(); }, 10));
    // The script prints one argument per line, so this also proves that there was exactly one
    // argument.
    EXPECT_EQ(*opener.Args(), fs::absolute(path).string() + "\n");
}

TEST(GetUserEmail, ShowsTheDeviceOwnersAccount) {
    engine::testing::Harness h;
    engine::Config::Override("deviceEmail", "duena@example.org");
    auto* o = h.Create("Email");
    auto* text = o->AddComponent<engine::Text>();
    o->AddComponent<GetUserEmail>();
    h.StepFrames(1);
    EXPECT_EQ(text->text, "duena@example.org");
}

} // namespace
