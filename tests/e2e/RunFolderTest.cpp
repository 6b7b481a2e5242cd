// The e2e runs' scratch folder: it must go even when a test stops at a failed assertion, keep the
// pictures where they were asked for, and name a picture that cannot be read.
#include "RunFolder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path leftBehind;

// Sets or clears TOVRA_E2E_SHOTS for one test and puts back what was there.
struct ShotsVariable {
    std::optional<std::string> saved;
    explicit ShotsVariable(const char* value) {
        if (const char* old = std::getenv("TOVRA_E2E_SHOTS")) saved = old;
        if (value)
            setenv("TOVRA_E2E_SHOTS", value, 1);
        else
            unsetenv("TOVRA_E2E_SHOTS");
    }
    ~ShotsVariable() {
        if (saved)
            setenv("TOVRA_E2E_SHOTS", saved->c_str(), 1);
        else
            unsetenv("TOVRA_E2E_SHOTS");
    }
};

} // namespace

TEST(RunFolder, IsRemovedWithItsFilesEvenWhenTheTestStopsAtAFailedAssertion) {
    ShotsVariable unset(nullptr);
    leftBehind.clear();
    EXPECT_FATAL_FAILURE(
        {
            e2e::RunFolder folder("probe");
            leftBehind = folder.path();
            folder.Script("wait 1\n");
            fs::create_directories(folder.path() / "data");
            ASSERT_TRUE(false) << "stopped here";
        },
        "stopped here");
    ASSERT_FALSE(leftBehind.empty());
    EXPECT_EQ(leftBehind.filename().string().rfind("tovra-probe-", 0), 0u) << leftBehind;
    EXPECT_FALSE(fs::exists(leftBehind)) << leftBehind;
}

TEST(RunFolder, PicturesGoToTheScratchFolderOrUnderTheKeptFolderByName) {
    {
        ShotsVariable unset(nullptr);
        e2e::RunFolder folder("probe");
        EXPECT_EQ(fs::path(folder.Shot("a.png")), folder.path() / "a.png");
        const std::string script = folder.Script("quit\n");
        EXPECT_EQ(fs::path(script), folder.path() / "script.txt");
        EXPECT_TRUE(fs::is_regular_file(script));
    }
    e2e::RunFolder kept("keep");
    {
        ShotsVariable set(kept.path().c_str());
        e2e::RunFolder folder("probe");
        EXPECT_EQ(fs::path(folder.Shot("a.png")), kept.path() / "probe" / "a.png");
        EXPECT_TRUE(fs::is_directory(kept.path() / "probe"));
        engine::Texture picture(4, 3, engine::Color32{10, 20, 30, 255});
        ASSERT_TRUE(engine::ImageCodec::SavePNG(picture, folder.Shot("a.png")));
    }
    // The run's own folder went; the kept picture stays and reads back.
    auto back = engine::ImageCodec::LoadFile((kept.path() / "probe" / "a.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPixel(3, 2), (engine::Color32{10, 20, 30, 255}));
}

TEST(RunFolder, LoadingAMissingPictureFailsTheTestNamingTheFile) {
    ShotsVariable unset(nullptr);
    e2e::RunFolder folder("probe");
    engine::Texture loaded(1, 1);
    EXPECT_NONFATAL_FAILURE(loaded = folder.Load("never_taken.png"), folder.Shot("never_taken.png"));
    EXPECT_TRUE(loaded.Empty());
}

TEST(RunFolder, NearComparesEachColourChannelWithinTheTolerance) {
    const engine::Color32 base{100, 100, 100, 255};
    struct Case {
        engine::Color32 other;
        int tolerance;
        bool near;
    } cases[] = {
        {{100, 100, 100, 0}, 0, true},  // alpha is not compared
        {{108, 92, 100, 255}, 8, true}, // at the tolerance, up or down
        {{109, 100, 100, 255}, 8, false}, {{100, 91, 100, 255}, 8, false}, {{100, 100, 109, 255}, 8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e2e::Near(base, c.other, c.tolerance), c.near)
            << int(c.other.r) << "," << int(c.other.g) << "," << int(c.other.b) << " within " << c.tolerance;
}
