#pragma once

#include "audio/OptimizedGameObject.h"

#include <array>
#include <string>

namespace engine {
class Text;
}

// The family bonus of a household by zone and by its children's school levels.
class HondurasBonusCalculator : public OptimizedGameObject {
public:
    static constexpr int BASIC_RURAL = 2040;
    static constexpr int BASIC_URBANA = 1020;
    static constexpr int kMaxBonus = 10000;
    // Per child: health, first and second grade, third grade.
    static constexpr std::array<int, 3> ruralValues{1260, 600, 2280};
    static constexpr std::array<int, 3> urbanValues{0, 1020, 2040};

    engine::Ref<engine::Text> bonusLabel;
    EnhancedAudioClip bonusSFX;
    bool ruralZone = false;
    int saludKidCount = 0;
    int firstAndSecondGradeKidCount = 0;
    int thirdGradeKidCount = 0;

    void SetRuralZone(bool value) { ruralZone = value; }
    void SetSaludKidCount(int value);
    void SetFirstAndSecondGradeKidCount(int value);
    // The last step of the form: also works the bonus out.
    void SetThirdGradeKidCount(int value);
    void UpdateBonusValue();

    // The bonus of the current choices, within 0 … kMaxBonus; 0 with no child that counts.
    int Bonus() const;

    static void Register(engine::TypeBuilder<HondurasBonusCalculator>& t);

private:
    // Scene actions carry their argument as text: "true" or "1" for the rural zone, a count in
    // decimal (what is not a whole number counts as 0).
    void SetRuralZoneText(const std::string& value);
    void SetSaludKidCountText(const std::string& value);
    void SetFirstAndSecondGradeKidCountText(const std::string& value);
    void SetThirdGradeKidCountText(const std::string& value);
};
