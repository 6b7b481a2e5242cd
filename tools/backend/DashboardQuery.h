#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "DashboardDates.h"
#include "DashboardStore.h"

namespace backend {

// SQL text of the dashboard's own fixed fragments, with every value that comes from a request as a
// "?" placeholder and the values kept in the order of their placeholders.
class DashboardQuery {
public:
    using Value = std::variant<std::string, std::int64_t>;

    DashboardQuery& operator<<(std::string_view sql) {
        text += sql;
        return *this;
    }
    DashboardQuery& Param(Value value) {
        text += '?';
        values.push_back(std::move(value));
        return *this;
    }

    // " AND column >= ? AND column < ?" for the filter's days. A date-and-time column
    // ("register_at") takes its last day up to the start of the next; a day column up to that day.
    DashboardQuery& Days(std::string_view column, bool dateTime, const DashboardFilter& f) {
        if (!f.fromDay.empty()) (*this << " AND " << column << " >= ").Param(f.fromDay);
        if (!f.toDay.empty()) {
            if (dateTime)
                (*this << " AND " << column << " < ").Param(NextDay(f.toDay));
            else
                (*this << " AND " << column << " <= ").Param(f.toDay);
        }
        return *this;
    }
    // " AND town_id IN (?, ...) AND campaign_id = ?" for the filter's place.
    DashboardQuery& Place(const DashboardFilter& f) {
        if (!f.townIds.empty()) {
            *this << " AND town_id IN (";
            for (std::size_t i = 0; i < f.townIds.size(); ++i)
                (*this << (i ? ", " : "")).Param(f.townIds[i]);
            *this << ")";
        }
        if (!f.campaignId.empty()) (*this << " AND campaign_id = ").Param(f.campaignId);
        return *this;
    }

    const std::string& Sql() const { return text; }
    const std::vector<Value>& Values() const { return values; }

private:
    std::string text;
    std::vector<Value> values;
};

} // namespace backend
