#include "AudioTestSupport.h"

#include "audio/UniqueRandomSequence.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <set>

using namespace Test::Audio;
using Quarn::Framework::Utils::UniqueRandomSequence;

namespace {

class ClipSourceTest : public AudioFixture {};

int IndexOf(const AudioClipSource& s, const std::shared_ptr<engine::AudioClip>& clip) {
    auto it = std::find(s.audioClips.begin(), s.audioClips.end(), clip);
    return it == s.audioClips.end() ? -1 : static_cast<int>(it - s.audioClips.begin());
}

// Every pass is a permutation; a pass starts with the last value of the one before only through the
// one forced redraw, so over many passes that happens about 1/length of the time, not never.
void ExpectPermutations(const std::vector<int>& values, int length, int passes) {
    for (int p = 0; p < passes; ++p) {
        std::set<int> pass(values.begin() + p * length, values.begin() + (p + 1) * length);
        ASSERT_EQ(static_cast<int>(pass.size()), length) << "pass " << p;
        EXPECT_EQ(*pass.begin(), 0);
        EXPECT_EQ(*pass.rbegin(), length - 1);
    }
}

} // namespace

TEST_F(ClipSourceTest, IncrementalHandsOutTheClipsInTurn) {
    auto s = Source({1, 1, 1});
    std::vector<int> got;
    for (int i = 0; i < 7; ++i)
        got.push_back(IndexOf(*s, s->GetNextClip()));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    s->audioClips.pop_back(); // a list that shrank wraps rather than reading past its end
    EXPECT_EQ(IndexOf(*s, s->GetNextClip()), 1);
    EXPECT_EQ(IndexOf(*s, s->GetNextClip()), 0);
}

TEST_F(ClipSourceTest, RandomHandsOutPermutationsWithoutRepeatsOverManyPasses) {
    auto s = Source({1, 1, 1});
    s->selectionMethod = EAudioClipSelectionMethod::Random;
    const int passes = 300;
    std::vector<int> got;
    for (int i = 0; i < 3 * passes; ++i)
        got.push_back(IndexOf(*s, s->GetNextClip()));
    ExpectPermutations(got, 3, passes);
    int repeatsAtSeams = 0;
    for (int p = 1; p < passes; ++p)
        repeatsAtSeams += got[static_cast<std::size_t>(3 * p)] == got[static_cast<std::size_t>(3 * p - 1)];
    EXPECT_GT(repeatsAtSeams, 0);          // the one redraw may give the value again
    EXPECT_LT(repeatsAtSeams, passes / 2); // but far less often than a plain shuffle's third

    // Clips removed after the sequence was made are passed over, never read past the end.
    s->audioClips.resize(1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(IndexOf(*s, s->GetNextClip()), 0);
}

TEST_F(ClipSourceTest, AnEmptySourceGivesNoClipAndSaysSo) {
    for (auto method : {EAudioClipSelectionMethod::Incremental, EAudioClipSelectionMethod::Random}) {
        engine::Log::ClearCapture();
        auto s = Source({});
        s->selectionMethod = method;
        EXPECT_EQ(s->GetNextClip(), nullptr);
        EXPECT_TRUE(engine::Log::Contains("AudioClipSource \"TestSource\" has no audio clips",
                                          engine::LogLevel::Warning));
        auto* audio = host->cachedAudio();
        h.StepSeconds(0.5);
        s->Play(audio);
        EXPECT_FALSE(audio->isPlaying());
    }
}

TEST_F(ClipSourceTest, PlayIsThrottledOnTheSharedLastStart) {
    auto s = Source({1, 1, 1});
    auto* a = host->cachedAudio();
    auto* b = h.Create("Other")->AddComponent<engine::AudioSource>();
    // At the very start the last start of 0 blocks: game time is still below the limit.
    s->Play(a);
    EXPECT_FALSE(a->isPlaying());
    h.StepSeconds(1);
    s->Play(a);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(IndexOf(*s, a->clip()), 0);
    h.StepSeconds(0.1);
    s->Play(b); // 0.1 s later: nothing, and no clip consumed
    EXPECT_FALSE(b->isPlaying());
    h.StepSeconds(0.1);
    s->Play(b); // 0.2 s after the first
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(IndexOf(*s, b->clip()), 1);
}

TEST_F(ClipSourceTest, ClipSourceAssetsLoadFromContentWithTheirClipsAndGroup) {
    auto s = engine::Resources::Load<AudioClipSource>("Narracion_Bienvenido");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->audioClips.size(), 1u);
    ASSERT_TRUE(s->audioClips[0]);
    EXPECT_EQ(s->audioClips[0]->name, "bienvenido");
    EXPECT_NEAR(s->audioClips[0]->length(), 1.4135, 1e-3);
    EXPECT_TRUE(s->isVoiceOver);
    ASSERT_TRUE(s->mixerGroup);
    EXPECT_EQ(s->mixerGroup->name, "Narracion");
    auto sfx = engine::Resources::Load<AudioClipSource>("Sfx_Click");
    ASSERT_TRUE(sfx);
    EXPECT_FALSE(sfx->isVoiceOver);
    EXPECT_EQ(sfx->mixerGroup->name, "Efectos");
}

TEST(UniqueRandomSequenceTest, KeyedGeneratorsKeepTheirFirstLengthAndStayInRange) {
    // A key made with 4 and asked with 10: both from the one generator of length 4.
    std::vector<int> got;
    for (int i = 0; i < 8; ++i)
        got.push_back(UniqueRandomSequence::GetRandomForKey("test.a", i == 0 ? 4 : 10));
    ExpectPermutations(got, 4, 2);

    // Made with 6, asked with 2: only values below 2 come out, still without repeats in a pass.
    std::vector<int> small;
    UniqueRandomSequence::GetRandomForKey("test.b", 6);
    for (int i = 0; i < 20; ++i) {
        int v = UniqueRandomSequence::GetRandomForKey("test.b", 2);
        EXPECT_TRUE(v == 0 || v == 1) << v;
    }
    engine::Log::ClearCapture();
    EXPECT_EQ(UniqueRandomSequence::GetRandomForKey("test.c", 0), -1);
    EXPECT_TRUE(engine::Log::Contains("GetRandomForKey(\"test.c\", 0): nothing to choose from"));
    EXPECT_EQ(UniqueRandomSequence::GetRandomForKey("test.c", 3) >= 0, true); // not stuck at 0
}

TEST(UniqueRandomSequenceTest, LengthOneAndZero) {
    UniqueRandomSequence one(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(one.nextValue(), 0);
    UniqueRandomSequence none(0);
    EXPECT_EQ(none.nextValue(), -1);
}

// OptimizedGameObject's own routine: positions unclamped in the wait, the source clamps; throttled
// at 0.1 s on the source's shared last start; stops (not pauses) at the end.
TEST_F(ClipSourceTest, PlayEnhancedAudioClipThrottlesAndStopsAtTheEnd) {
    h.StepSeconds(1);
    auto s = Source({1.0});
    s->volume = 0.5f;
    EnhancedAudioClip clip;
    clip.audioClipSource = s;
    clip.startTime = -0.5f;
    host->PlayEnhancedAudioClip(clip);
    auto* audio = host->cachedAudio();
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_DOUBLE_EQ(audio->time(), 0.0);
    EXPECT_FLOAT_EQ(audio->volume(), 0.5f);
    // The wait is end - startTime = 1.5 s; the clip itself ends after 1 s.
    h.StepSeconds(1.4);
    EXPECT_TRUE(host->IsRoutineRunning("PlayEnhancedAudioClip"));
    h.StepSeconds(0.2);
    EXPECT_FALSE(audio->isPlaying());

    auto* other = h.Create("Second")->AddComponent<OptimizedGameObject>();
    h.StepSeconds(1);
    host->PlayEnhancedAudioClip(clip);
    h.StepSeconds(0.05);
    other->PlayEnhancedAudioClip(clip); // within 0.1 s of the first: set but not started
    EXPECT_TRUE(other->cachedAudio()->clip());
    EXPECT_FALSE(other->cachedAudio()->isPlaying());
    EXPECT_FALSE(other->cachedAudio()->playOnAwake);
}
