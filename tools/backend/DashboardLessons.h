#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

// The names of the lessons and their screens, read from the lesson sources the app's lessons are
// made from (content/lessons/*.toml, built into the program), so the pages can say "5. El
// cochinito" rather than a bare topic id.
class LessonCatalog {
public:
    // Reads `leccion` and `titulo` at the top of each source and `tema` and `titulo` of each
    // [[pantalla]]; anything else in them is skipped.
    explicit LessonCatalog(const std::vector<std::string_view>& sources = {});

    // The lesson's title, or the name the app's menu gives a shipped lesson, or "Lección N".
    std::string LessonName(int lessonId) const;
    // "Pantalla N", followed by the screen's title when the source has it.
    std::string ScreenName(int lessonId, int topicId) const;

private:
    struct Lesson {
        std::string title;
        std::map<int, std::string> screens;
    };
    std::map<int, Lesson> lessons;
};

// The sources of content/lessons/ as the program was built with them.
std::vector<std::string_view> BuiltInLessonSources();

} // namespace backend
