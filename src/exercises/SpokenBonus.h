#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "messages/Message.h"

#include <set>
#include <string>
#include <vector>

class HondurasBonusCalculator;

// Says the family bonus that the calculator works out. A computed amount cannot be spoken by a
// clip made beforehand, so each amount the learner can reach has its own (`amounts` and `clips`,
// in the same order: "tu familia recibe 5580 lempiras al año"); with no bonus yet (no child that
// counts) it says `noBonusSFX`. A family may really have no child that counts: once every one of
// `choiceKeys` was chosen on this screen ("Chose"), no bonus says `noBonusChosenSFX` instead, an
// answer like any amount. Answers a topic kept from an earlier visit do not count: the buttons
// start unchosen each time. When the bonus is `goal` (above 0), `goalMessages` go in
// place of its clip: the praise that explains the answer asked for. The bonus is kept under `key`
// in the current screen's topic.
class SpokenBonus : public OptimizedGameObject {
public:
    engine::Ref<HondurasBonusCalculator> calculator;
    std::string key;
    std::vector<int> amounts;
    std::vector<EnhancedAudioClip> clips;
    EnhancedAudioClip noBonusSFX;
    std::vector<std::string> choiceKeys;
    EnhancedAudioClip noBonusChosenSFX;
    int goal = 0;
    std::vector<Message> goalMessages;

    // The named message "Say": the bonus now, kept and said; what was being said stops.
    void Say();
    // The named message "Chose": that choice made (one of `choiceKeys`), then the bonus said.
    void Chose(const std::string& choiceKey);
    // The named message "Stop": silent again, so another voice of the screen can speak.
    void Stop();

    static void Register(engine::TypeBuilder<SpokenBonus>& t);

private:
    // The clip of that amount; null when none was made for it.
    const EnhancedAudioClip* ClipFor(int amount) const;
    // Whether every choice of `choiceKeys` was made; false without any.
    bool AllChosen() const;

    std::set<std::string> chosen_;
};
