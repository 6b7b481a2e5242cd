/*
 * Checks that the cached component references are found on demand, stay the same while their
 * target lives and are looked up again once it is gone. The tests change the host's object or its
 * children between calls to the same getter and compare the pointers it returns.
 */
#include "AudioTestSupport.h"

#include "engine/render/Camera.h"

using namespace Test::Audio;

namespace {
class CachedReferencesTest : public AudioFixture {};
} // namespace

TEST_F(CachedReferencesTest, LookedUpOnceAndAgainWhenTheTargetIsGone) {
    auto* obj = host->gameObject();
    EXPECT_EQ(&host->cachedTransform(), &obj->transform());
    EXPECT_EQ(host->cachedRectTransform(), nullptr);
    // A null answer must not be remembered: the same getter has to find the component added after
    // the first call.
    auto& rect = obj->EnsureRectTransform();
    EXPECT_EQ(host->cachedRectTransform(), &rect);

    EXPECT_EQ(host->cachedCamera(), nullptr);
    auto* hiddenChild = h.Create("Hidden", obj);
    hiddenChild->AddComponent<engine::Camera>();
    hiddenChild->SetActive(false);
    EXPECT_EQ(host->cachedCamera(), nullptr); // active descendants only
    auto* child = h.Create("Eye", obj);
    auto* camera = child->AddComponent<engine::Camera>();
    EXPECT_EQ(host->cachedCamera(), camera);
    // The cached camera is now dead, so the next call has to search again, and by then the other
    // child is active and qualifies.
    engine::DestroyImmediate(child);
    hiddenChild->SetActive(true);
    EXPECT_EQ(host->cachedCamera(), hiddenChild->GetComponent<engine::Camera>());
}

TEST_F(CachedReferencesTest, CachedAudioUsesTheObjectsSourceOrAddsOneThatDoesNotPlayOnAwake) {
    auto* own = h.Create("WithSource");
    auto* existing = own->AddComponent<engine::AudioSource>();
    auto* user = own->AddComponent<OptimizedGameObject>();
    EXPECT_EQ(user->cachedAudio(), existing);

    auto* added = host->cachedAudio();
    ASSERT_TRUE(added);
    EXPECT_FALSE(added->playOnAwake);
    EXPECT_EQ(host->gameObject()->GetComponents<engine::AudioSource>().size(), 1u);
    EXPECT_EQ(host->cachedAudio(), added);
    // The reference tells whether the old source is gone, which its raw address cannot do once the
    // memory is reused. The step lets the destruction take effect before the getter is called
    // again.
    engine::Ref<engine::AudioSource> old(added);
    engine::Destroy(static_cast<engine::Component*>(added));
    h.StepFrames(1);
    ASSERT_FALSE(old);
    auto* again = host->cachedAudio(); // a new one (it may reuse the old one's memory)
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_EQ(host->gameObject()->GetComponents<engine::AudioSource>().size(), 1u);
}
