#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace backend::html {

// Text for an HTML text node or a quoted attribute value.
std::string Escape(std::string_view text);

// Numbers and dates as the programme's staff in Honduras write them: 12,345; 12.5 %; 1 min 5 s;
// 05/01/2026.
std::string Count(std::int64_t n);
std::string Percent(double share);
std::string Seconds(double seconds);
std::string Decimal(double value);
// A "YYYY-MM-DD..." text as "DD/MM/YYYY", keeping the time of a date-and-time text; any other text
// as it is.
std::string Day(std::string_view date);

struct Bar {
    std::string label;
    double value = 0;
    // The text beside the bar (the value as the page writes it).
    std::string text;
    bool highlight = false;
};

// Inline SVG, readable without script: a title for assistive technology and the values written
// beside the bars, so the picture carries its numbers.
std::string HorizontalBars(std::string_view title, const std::vector<Bar>& bars);

struct BarPair {
    std::string label;
    double first = 0;
    double second = 0;
    std::string firstText;
    std::string secondText;
};

// Two bars per row, as "started" beside "finished", with a legend naming the two.
std::string PairedBars(std::string_view title, std::string_view firstName, std::string_view secondName,
                       const std::vector<BarPair>& rows);

// Columns over time: one per entry, labelled at the first entry of each month ("YYYY-MM-DD" labels).
std::string Columns(std::string_view title, const std::vector<Bar>& columns);

// A table: a header row and body rows of cells already written as HTML.
std::string Table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                  std::string_view caption = {});

} // namespace backend::html
