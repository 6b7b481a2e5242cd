/*
 * Carries a date between three wheels and one string in the user's data. Enabling the component
 * reads the string, splits it with ParseDate and turns the wheels; UpdateUserData goes the other
 * way and runs only when called or sent as a message. Wheel turns that were not stored are
 * therefore lost when the component is enabled again.
 */
#include "textentry/DateScrollWheelInput.h"

#include "textentry/ScrollWheel.h"
#include "userdata/PersonalData.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"

#include <charconv>

namespace Tovra::Framework {

TOVRA_REGISTER_TYPE(DateScrollWheelInput, "Tovra.Framework.DateScrollWheelInput");

void DateScrollWheelInput::Register(engine::TypeBuilder<DateScrollWheelInput>& t) {
    t.Setting("daysScrollWheel", &DateScrollWheelInput::daysScrollWheel);
    t.Setting("monthScrollWhel", &DateScrollWheelInput::monthScrollWhel);
    t.Setting("yearScrollWheel", &DateScrollWheelInput::yearScrollWheel);
    t.Setting("dataKey", &DateScrollWheelInput::dataKey);
    t.Message("UpdateFromUserData", &DateScrollWheelInput::UpdateFromUserData);
    t.Message("UpdateUserData", &DateScrollWheelInput::UpdateUserData);
}

namespace {

// from_chars stops at the first character that is no digit, so the end is compared too: "12"
// passes, while "12a", an empty piece or a number too large for int fails. A leading minus is
// accepted.
bool WholeNumber(std::string_view s, int& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [at, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && at == end;
}

} // namespace

// Needs exactly two slashes. In "15/3/1980" they stand at 2 and 4, so the month is 4 - 2 - 1 = 1
// character long. Ranges are not checked, and a false result may leave some outputs already set.
bool DateScrollWheelInput::ParseDate(const std::string& text, int& day, int& month, int& year) {
    const std::size_t first = text.find('/');
    if (first == std::string::npos) return false;
    const std::size_t second = text.find('/', first + 1);
    if (second == std::string::npos || text.find('/', second + 1) != std::string::npos) return false;
    const std::string_view s(text);
    return WholeNumber(s.substr(0, first), day) &&
           WholeNumber(s.substr(first + 1, second - first - 1), month) &&
           WholeNumber(s.substr(second + 1), year);
}

void DateScrollWheelInput::OnEnable() {
    UpdateFromUserData();
}

void DateScrollWheelInput::UpdateFromUserData() {
    int day = 0, month = 0, year = 0;
    if (UserDataManager::ContainsKey(dataKey)) {
        const std::string stored = UserDataManager::GetStringForkey(dataKey, "");
        if (!ParseDate(stored, day, month, year)) {
            engine::Log::Warning("DateScrollWheelInput on '" + name() + "': \"" +
                                 PersonalData::ForLog(dataKey, stored) + "\" under '" + dataKey +
                                 "' is not a day/month/year date; the wheels start over.");
            // A failed parse can leave part of the date behind: "15/x/1980" has already set day to
            // 15.
            day = month = year = 0;
        }
    }
    if (auto* w = daysScrollWheel.get()) w->SetValue(day);
    if (auto* w = monthScrollWhel.get()) w->SetValue(month);
    if (auto* w = yearScrollWheel.get()) w->SetValue(year);
}

void DateScrollWheelInput::UpdateUserData() {
    // A wheel that is not set counts as 0, which keeps the string in three parts that ParseDate
    // can read back.
    auto value = [](const engine::Ref<ScrollWheel>& w) { return w ? w->GetValue() : 0; };
    UserDataManager::SetValueForKey(dataKey, std::to_string(value(daysScrollWheel)) + "/" +
                                                 std::to_string(value(monthScrollWhel)) + "/" +
                                                 std::to_string(value(yearScrollWheel)));
}

} // namespace Tovra::Framework
