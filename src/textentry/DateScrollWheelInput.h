#pragma once

#include "engine/core/Component.h"

#include <string>

namespace Tovra::Framework {

class ScrollWheel;

// The birth-date picker: day, month and year wheels, kept in the user's data as "day/month/year".
class DateScrollWheelInput : public engine::Component {
public:
    engine::Ref<ScrollWheel> daysScrollWheel;
    engine::Ref<ScrollWheel> monthScrollWhel;
    engine::Ref<ScrollWheel> yearScrollWheel;
    std::string dataKey;

    // Turns the wheels to the stored date; with none stored (or one that is not three whole numbers
    // split by "/"), every wheel goes to 0.
    void UpdateFromUserData();
    // Stores the wheels' date under dataKey, for example "15/3/1980".
    void UpdateUserData();

    void OnEnable() override;
    static void Register(engine::TypeBuilder<DateScrollWheelInput>& t);

    // The three whole numbers of "d/m/y", or false when the text is not that.
    static bool ParseDate(const std::string& text, int& day, int& month, int& year);
};

} // namespace Tovra::Framework
