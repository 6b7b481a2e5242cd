/*
 * Speaks the calculator's current bonus and stores it in the current screen's topic. Each "Say"
 * works the bonus out afresh, stores it, silences the previous voice, then either sends the goal
 * messages or plays one clip. "Chose" first records which choice was made, which lets a zero bonus
 * be announced differently once every listed choice is in.
 */
#include "exercises/SpokenBonus.h"

#include "exercises/HondurasBonusCalculator.h"
#include "screens/Screen.h"
#include "userdata/LessonTopic.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

TOVRA_REGISTER_TYPE(SpokenBonus, "SpokenBonus");

namespace {
constexpr const char* kVoice = "Say";
}

void SpokenBonus::Register(engine::TypeBuilder<SpokenBonus>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("calculator", &SpokenBonus::calculator);
    t.Setting("key", &SpokenBonus::key);
    t.Setting("amounts", &SpokenBonus::amounts);
    t.Setting("clips", &SpokenBonus::clips);
    t.Setting("noBonusSFX", &SpokenBonus::noBonusSFX);
    t.Setting("choiceKeys", &SpokenBonus::choiceKeys);
    t.Setting("noBonusChosenSFX", &SpokenBonus::noBonusChosenSFX);
    t.Setting("goal", &SpokenBonus::goal);
    t.Setting("goalMessages", &SpokenBonus::goalMessages);
    t.Message("Say", &SpokenBonus::Say);
    t.Message("Chose", &SpokenBonus::Chose);
    t.Message("Stop", &SpokenBonus::Stop);
}

// Amounts and clips pair up by position; entries beyond the shorter list are ignored.
const EnhancedAudioClip* SpokenBonus::ClipFor(int amount) const {
    for (std::size_t i = 0; i < amounts.size() && i < clips.size(); ++i)
        if (amounts[i] == amount) return &clips[i];
    return nullptr;
}

// With no keys listed this stays false, so a zero bonus then gets `noBonusSFX`.
bool SpokenBonus::AllChosen() const {
    if (choiceKeys.empty()) return false;
    for (const std::string& k : choiceKeys)
        if (!chosen_.contains(k)) return false;
    return true;
}

void SpokenBonus::Chose(const std::string& choiceKey) {
    chosen_.insert(choiceKey);
    Say();
}

// The routine ends first, so it cannot start the source again after the silence.
void SpokenBonus::Stop() {
    StopRoutine(kVoice);
    if (auto* source = cachedAudio()) source->Stop();
}

void SpokenBonus::Say() {
    const HondurasBonusCalculator* calc = calculator.get();
    if (!calc) {
        engine::Log::Warning("SpokenBonus on '" + gameObject()->Path() + "' has no calculator to say");
        return;
    }
    const int bonus = calc->Bonus();
    // Stored before a clip is looked for, so an amount without one is still kept.
    if (!key.empty())
        if (auto* screen = Tovra::Framework::Screen::current())
            screen->lessonTopic().SetValueForKey(key, std::to_string(bonus));
    Stop();
    // The check above zero keeps a goal of 0 from matching an empty bonus.
    if (bonus > 0 && bonus == goal) {
        for (const Message& m : goalMessages)
            m.Send();
        return;
    }
    const EnhancedAudioClip* clip = bonus > 0     ? ClipFor(bonus)
                                    : AllChosen() ? &noBonusChosenSFX
                                                  : &noBonusSFX;
    if (!clip) {
        // The screen names the amounts its learner can reach; one it missed is a content fault.
        engine::Log::Warning("SpokenBonus on '" + gameObject()->Path() + "' has no clip for " +
                             std::to_string(bonus));
        return;
    }
    // An inactive object stays silent, though the bonus is already stored.
    if (gameObject()->activeInHierarchy()) StartRoutine(clip->CueIn(cachedAudio()), kVoice);
}
