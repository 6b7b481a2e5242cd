/*
 * Builds charts and tables as strings of SVG and HTML, and formats the numbers, durations and
 * dates in them. A chart starts its svg element with Open, scales its bars to the largest value,
 * appends Rect and Text pieces and closes the element itself. Those helpers escape the text they
 * are given, so chart callers pass plain text; Table differs, as its cells go in unchanged.
 * Nothing is kept between calls.
 */
#include "DashboardHtml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace backend::html {
namespace {

constexpr const char* kBarColour = "#2f6fb0";
constexpr const char* kHighlightColour = "#d9622b";
constexpr const char* kSecondColour = "#2e9a5d";
constexpr const char* kTextColour = "#1d2733";
constexpr const char* kGridColour = "#d5dbe3";

constexpr int kWidth = 900;
constexpr int kLabelWidth = 220;
constexpr int kValueWidth = 170;
// 900 - 220 - 170 = 510 units for the longest bar; the 170 to its right hold its value text.
constexpr int kBarArea = kWidth - kLabelWidth - kValueWidth;

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The charts divide by the result, so a chart of zeros is scaled to 1 and its bars get size 0.
double Largest(double a) {
    return a > 0 ? a : 1;
}

// Leaves the svg element open: the caller appends the content and the closing tag.
std::string Open(std::string_view title, int height) {
    return "<svg class=\"chart\" role=\"img\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
           std::to_string(height) + "\" width=\"100%\" xmlns=\"http://www.w3.org/2000/svg\"><title>" +
           Escape(title) + "</title>";
}

std::string Text(double x, double y, std::string_view text, const char* anchor, int size = 14,
                 const char* weight = "normal") {
    return "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" text-anchor=\"" + anchor +
           "\" font-size=\"" + std::to_string(size) + "\" font-weight=\"" + weight + "\" fill=\"" +
           kTextColour + "\" font-family=\"sans-serif\">" + Escape(text) + "</text>";
}

// A tooltip, when given, names the bar for a reader who points at it.
std::string Rect(double x, double y, double w, double h, const char* colour, const char* cls = "bar",
                 std::string_view tooltip = {}) {
    // A negative width is an error in SVG, so it is drawn as 0.
    std::string rect = "<rect class=\"" + std::string(cls) + "\" x=\"" + Number(x) + "\" y=\"" + Number(y) +
                       "\" width=\"" + Number(std::max(w, 0.0)) + "\" height=\"" + Number(h) + "\" fill=\"" +
                       colour + "\" rx=\"2\"";
    if (tooltip.empty()) return rect + "/>";
    return rect + "><title>" + Escape(tooltip) + "</title></rect>";
}

// A label cut to fit its column.
std::string Fit(std::string_view label, std::size_t maxCodePoints) {
    std::size_t points = 0, i = 0;
    for (; i < label.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are not counted and no
        // cut falls inside one: Fit("Petén", 4) gives "Peté…". The ellipsis comes on top of
        // maxCodePoints.
        if ((static_cast<unsigned char>(label[i]) & 0xC0) != 0x80) {
            if (points == maxCodePoints) return std::string(label.substr(0, i)) + "…";
            ++points;
        }
    }
    return std::string(label);
}

} // namespace

std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the ampersand of an entity just written is not escaped again.
    // Both kinds of quote are replaced, which lets the result stand in a quoted attribute as well
    // as in text.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Count(std::int64_t n) {
    // The sign is taken off first, or it would count as a digit and -123456 would come out as
    // "-,123,456".
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: 1234567 gets them at i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100);
    return text;
}

std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Seconds(double seconds) {
    // Rounding comes before the split, so 59.6 becomes "1 min 0 s" and not "60 s".
    const auto whole = static_cast<long long>(std::llround(seconds));
    if (whole < 60) return std::to_string(whole) + " s";
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

std::string Day(std::string_view date) {
    // The app writes birth dates without leading zeros ("1990-3-5 00:00:00").
    unsigned y = 0, m = 0, d = 0;
    int used = 0;
    const std::string text(date);
    // %n stores how far the scan got and is not counted among the 3 conversions. "1990-3-5
    // 00:00:00" sets used to 8, so the result is "05/03/1990" with the time kept behind it. Text
    // that does not scan comes back as it was, and nothing here is escaped.
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%n", &y, &m, &d, &used) != 3 || m < 1 || m > 12 || d < 1 ||
        d > 31)
        return text;
    char out[16];
    std::snprintf(out, sizeof out, "%02u/%02u/%04u", d, m, y);
    return out + text.substr(static_cast<std::size_t>(used));
}

std::string HorizontalBars(std::string_view title, const std::vector<Bar>& bars) {
    constexpr int row = 26, top = 8;
    // Keeps room for one row even without bars, for the text "Sin datos".
    const int height = top * 2 + row * static_cast<int>(std::max<std::size_t>(bars.size(), 1));
    double largest = 0;
    for (const Bar& b : bars)
        largest = std::max(largest, b.value);
    largest = Largest(largest);
    std::string svg = Open(title, height);
    if (bars.empty()) svg += Text(kWidth / 2.0, top + 18, "Sin datos", "middle");
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const double y = top + row * static_cast<double>(i);
        // With values 50 and 200 the bars are 510 * 50 / 200 = 127.5 and 510 wide.
        const double w = kBarArea * b.value / largest;
        svg += Text(kLabelWidth - 8, y + 18, Fit(b.label, 25), "end");
        svg += Rect(kLabelWidth, y + 4, w, row - 8, b.highlight ? kHighlightColour : kBarColour,
                    b.highlight ? "bar highlight" : "bar");
        svg += Text(kLabelWidth + w + 6, y + 18, b.text, "start", 13, b.highlight ? "bold" : "normal");
    }
    return svg + "</svg>";
}

std::string PairedBars(std::string_view title, std::string_view firstName, std::string_view secondName,
                       const std::vector<BarPair>& rows) {
    constexpr int bar = 16, gap = 14, legend = 30;
    const int height = legend + (2 * bar + gap) * static_cast<int>(std::max<std::size_t>(rows.size(), 1)) + 8;
    // Both series share one scale, so the two bars of a row can be compared.
    double largest = 0;
    for (const BarPair& r : rows)
        largest = std::max({largest, r.first, r.second});
    largest = Largest(largest);
    std::string svg = Open(title, height);
    svg += Rect(kLabelWidth, 8, 14, 14, kBarColour, "legend");
    svg += Text(kLabelWidth + 20, 20, firstName, "start", 13);
    svg += Rect(kLabelWidth + 160, 8, 14, 14, kSecondColour, "legend");
    svg += Text(kLabelWidth + 180, 20, secondName, "start", 13);
    if (rows.empty()) svg += Text(kWidth / 2.0, legend + 20, "Sin datos", "middle");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BarPair& r = rows[i];
        // A row takes 2 * 16 + 14 = 46 units below the legend's 30, so the second row starts at y
        // = 76.
        const double y = legend + (2 * bar + gap) * static_cast<double>(i);
        const double w1 = kBarArea * r.first / largest, w2 = kBarArea * r.second / largest;
        svg += Text(kLabelWidth - 8, y + bar + 5, Fit(r.label, 25), "end");
        svg += Rect(kLabelWidth, y, w1, bar - 2, kBarColour);
        svg += Text(kLabelWidth + w1 + 6, y + bar - 4, r.firstText, "start", 12);
        svg += Rect(kLabelWidth, y + bar, w2, bar - 2, kSecondColour);
        svg += Text(kLabelWidth + w2 + 6, y + 2 * bar - 4, r.secondText, "start", 12);
    }
    return svg + "</svg>";
}

std::string Columns(std::string_view title, const std::vector<Bar>& columns) {
    constexpr int height = 260, top = 20, bottom = 40, left = 60, right = 10;
    const double plotHeight = height - top - bottom, plotWidth = kWidth - left - right;
    double largest = 0;
    for (const Bar& c : columns)
        largest = std::max(largest, c.value);
    largest = Largest(largest);
    std::string svg = Open(title, height);
    // Grid lines at nothing, half and the largest value, labelled.
    for (int step = 0; step <= 2; ++step) {
        // y grows downwards in SVG: with a plot 200 high that begins at 20, the three steps lie at
        // 220, 120 and 20.
        const double value = largest * step / 2.0, y = top + plotHeight * (1 - step / 2.0);
        svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(kWidth - right) +
               "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\" stroke=\"" + kGridColour + "\"/>";
        svg += Text(left - 6, y + 4, Count(static_cast<std::int64_t>(std::llround(value))), "end", 12);
    }
    if (columns.empty()) svg += Text(kWidth / 2.0, top + plotHeight / 2, "Sin datos", "middle");
    const double slot = columns.empty() ? plotWidth : plotWidth / static_cast<double>(columns.size());
    std::string lastMonth;
    // Far enough left for the first label to pass the spacing test; being negative, it also marks
    // that no label has been drawn yet.
    double lastLabelX = -100;
    static const char* const kMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                          "jul", "ago", "sep", "oct", "nov", "dic"};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Bar& c = columns[i];
        const double h = plotHeight * c.value / largest, x = left + slot * static_cast<double>(i);
        // Bars fill the middle 80 % of their slot and stand on the lowest grid line, hence y is
        // the bottom of the plot less the height.
        svg += Rect(x + slot * 0.1, top + plotHeight - h, slot * 0.8, h,
                    c.highlight ? kHighlightColour : kBarColour, "bar", Day(c.label) + ": " + c.text);
        const std::string month = c.label.substr(0, 7);
        if (c.label.size() >= 10 && month != lastMonth) {
            // Set before the spacing test, so a month whose first column is too close to the last
            // label gets none, rather than one at a later column that would seem to be its start.
            lastMonth = month;
            if (x - lastLabelX >= 44) {
                // atoi gives 0 for text that is no number; the clamp keeps the index within
                // kMonths.
                const int m = std::clamp(std::atoi(c.label.substr(5, 2).c_str()), 1, 12);
                std::string label = kMonths[m - 1];
                // The year goes with January and with the first label, which is enough to place
                // the months between.
                if (m == 1 || lastLabelX < 0) label += " " + c.label.substr(0, 4);
                svg += Text(x, height - bottom + 18, label, "start", 12);
                lastLabelX = x;
            }
        }
    }
    return svg + "</svg>";
}

std::string Table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows,
                  std::string_view caption) {
    std::string t = "<table>";
    if (!caption.empty()) t += "<caption>" + Escape(caption) + "</caption>";
    t += "<thead><tr>";
    for (const std::string& h : header)
        t += "<th scope=\"col\">" + Escape(h) + "</th>";
    t += "</tr></thead><tbody>";
    for (const auto& row : rows) {
        t += "<tr>";
        // Cells are taken as finished HTML, so they can hold markup; a caller escapes plain text
        // first. Header and caption are escaped here.
        for (const std::string& cell : row)
            t += "<td>" + cell + "</td>";
        t += "</tr>";
    }
    if (rows.empty())
        t += "<tr><td colspan=\"" + std::to_string(header.size()) +
             "\">Sin datos para estos filtros.</td></tr>";
    return t + "</tbody></table>";
}

} // namespace backend::html
