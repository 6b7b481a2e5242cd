/*
 * Reads lesson sources line by line into a map from lesson id to its title and screen titles, then
 * answers name lookups from that map. The constructor does the parsing in one pass, using the
 * small readers above it for strings and numbers. Lookups do not fail: when the map has no title
 * they fall back to a built-in name or a numbered one.
 */
#include "DashboardLessons.h"

#include <charconv>

namespace backend {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The value of a one-line basic string ("..." with \" and \\ escapes), or nothing.
bool ReadString(std::string_view value, std::string& out) {
    // A value opening with three quotes is refused here, since its text may run on over later
    // lines.
    if (value.size() < 2 || value.front() != '"' || value.substr(0, 3) == "\"\"\"") return false;
    out.clear();
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '"') return true;
        // The character after a backslash is taken as it stands, so an escaped quote does not end
        // the string.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return false;
}

// Text that does not start with a number leaves out unchanged, so the caller's 0 still means "no
// id".
bool ReadInt(std::string_view value, int& out) {
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), out);
    return ec == std::errc() && end == value.data() + value.size();
}

} // namespace

LessonCatalog::LessonCatalog(const std::vector<std::string_view>& sources) {
    for (std::string_view source : sources) {
        int lessonId = 0, topicId = 0;
        std::string lessonTitle, screenTitle;
        std::map<int, std::string> screens;
        bool inScreen = false, inMultiLine = false;
        while (!source.empty()) {
            const std::size_t end = source.find('\n');
            std::string_view line = Trim(source.substr(0, end));
            source = end == std::string_view::npos ? std::string_view{} : source.substr(end + 1);
            // The narration's """ strings span lines; nothing inside them is a key.
            for (std::size_t at = line.find("\"\"\""); at != std::string_view::npos;
                 at = line.find("\"\"\"", at + 3))
                inMultiLine = !inMultiLine;
            // The line that closes a multi-line string has already switched the flag off, so its
            // own quotes are tested too.
            if (line.find("\"\"\"") != std::string_view::npos || inMultiLine) continue;
            if (line.rfind("[[", 0) == 0) {
                inScreen = line == "[[pantalla]]";
                // Forgetting the previous screen's id and title stops one screen's title from
                // being stored under another's id.
                topicId = 0;
                screenTitle.clear();
                continue;
            }
            const std::size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
            std::string text;
            if (!inScreen && key == "leccion") {
                ReadInt(value, lessonId);
            } else if (!inScreen && key == "titulo" && ReadString(value, text)) {
                lessonTitle = text;
            } else if (inScreen && key == "tema") {
                ReadInt(value, topicId);
            } else if (inScreen && key == "titulo" && ReadString(value, text)) {
                screenTitle = text;
            }
            // A screen's two keys may come in either order.
            if (inScreen && topicId > 0 && !screenTitle.empty()) screens[topicId] = screenTitle;
        }
        // A source without a positive id is dropped, and a later source with the same id replaces
        // the earlier one.
        if (lessonId > 0) lessons[lessonId] = {lessonTitle, std::move(screens)};
    }
}

std::string LessonCatalog::LessonName(int lessonId) const {
    auto it = lessons.find(lessonId);
    if (it != lessons.end() && !it->second.title.empty()) return it->second.title;
    // The module menu's tiles, for lessons whose source the program was built without.
    static const char* const kMenu[] = {"Ahorro", "Presupuesto", "Bono familiar", "Cajero",
                                        "Salud financiera"};
    // Ids count from 1 and the array from 0: lesson 4 gives kMenu[3], "Cajero".
    if (lessonId >= 1 && lessonId <= 5) return kMenu[lessonId - 1];
    return "Lección " + std::to_string(lessonId);
}

// Screen 3 titled "El cochinito" gives "Pantalla 3: El cochinito"; without a title, just "Pantalla
// 3".
std::string LessonCatalog::ScreenName(int lessonId, int topicId) const {
    std::string name = "Pantalla " + std::to_string(topicId);
    auto lesson = lessons.find(lessonId);
    if (lesson == lessons.end()) return name;
    auto screen = lesson->second.screens.find(topicId);
    return screen == lesson->second.screens.end() ? name : name + ": " + screen->second;
}

} // namespace backend
