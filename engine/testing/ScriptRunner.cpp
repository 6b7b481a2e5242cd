/*
 * Plays a text script against a running world, as a person at the pointer and keyboard would. Load
 * checks the whole text and turns it into commands; Attach hooks the runner into the world's input
 * phase, where Step runs commands until one has to wait for another frame. RunOne carries out one
 * command and keeps its progress in phase_, which Step resets when it moves on. Screenshots wait
 * in pendingShots_ until FrameDrawn is called with the renderer. A failure records its reason,
 * ends the script and quits the world.
 */
#include "engine/testing/ScriptRunner.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/ui/Layout.h"

namespace engine::testing {
namespace {

// Pointer moves between press and release; with those two a drag takes 12 frames.
constexpr int kDragFrames = 10;
constexpr double kDefaultUntilTimeout = 10;

// The casts matter: isspace is undefined for negative values, which bytes of UTF-8 text can be
// where char is signed. Also removes the carriage return of a Windows line end.
std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

// "text" -> text; anything else as it is.
std::string Unquote(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Words split at spaces; "quoted words" keep theirs. False on an unclosed quote.
bool Tokens(const std::string& s, std::vector<std::string>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        if (i >= s.size()) break;
        if (s[i] == '"') {
            auto end = s.find('"', i + 1);
            if (end == std::string::npos) return false;
            out.push_back(s.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            auto end = i;
            while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])))
                ++end;
            out.push_back(s.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Splits "PATH rest": the first (possibly quoted) word and the remainder.
bool FirstWord(const std::string& s, std::string& word, std::string& rest) {
    std::string t = Trim(s);
    if (t.empty()) return false;
    std::size_t end;
    if (t.front() == '"') {
        end = t.find('"', 1);
        if (end == std::string::npos) return false;
        word = t.substr(1, end - 1);
        ++end;
    } else {
        end = t.find_first_of(" \t");
        if (end == std::string::npos) end = t.size();
        word = t.substr(0, end);
    }
    rest = Trim(t.substr(end));
    return true;
}

// The whole string must be a finite number of at least 0: "1.5" passes, while "1.5s", "-1" and
// "nan" give nothing.
std::optional<double> Number(const std::string& s) {
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (!end || *end || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

// Works on text whose outer quotes are already gone, so an inner quote may be written with a
// backslash. On failure out holds just the part before the error.
bool Unescape(const std::string& s, std::string& out, std::string& error) {
    out.clear();
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // Steps on to the character after the backslash, so the loop does not read it again as
        // plain text.
        if (++i >= s.size()) {
            error = "a backslash ends the text";
            return false;
        }
        switch (s[i]) {
        case 'n':
            out += '\n';
            break;
        case 'b':
            out += '\b';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        default:
            error = std::string("unknown escape \\") + s[i];
            return false;
        }
    }
    return true;
}

// UTF-8 code points, each as its bytes.
std::vector<std::string> CodePoints(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the length: 0xC3 shifted right by 5 is 6, so an
        // accented letter starting with it takes 2 bytes. A stray continuation byte counts as one.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off at the end of the text yields the bytes that are left.
        n = std::min(n, s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// The key a person presses for a character, by SDL's key name.
std::string KeyFor(const std::string& ch) {
    if (ch == "\n") return "Return";
    if (ch == "\b") return "Backspace";
    if (ch == "\t") return "Tab";
    if (ch == " ") return "Space";
    if (ch.size() == 1)
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(ch[0]))));
    return ch;
}

// Load rejects what is not listed here. A new verb also needs a branch in Load and in RunOne,
// where whatever no branch catches is treated as quit.
const std::set<std::string, std::less<>>& Verbs() {
    static const std::set<std::string, std::less<>> v = {"click", "down",       "up",          "drag",
                                                         "type",  "key",        "wait",        "until-active",
                                                         "shot",  "expect-log", "expect-text", "quit"};
    return v;
}

} // namespace

// The list is shared because the log listener keeps its own reference to it and never touches the
// runner.
ScriptRunner::ScriptRunner() : seen_(std::make_shared<std::vector<std::string>>()) {}

ScriptRunner::~ScriptRunner() {
    Detach();
}

// Starts afresh at the first command. The first bad line stops the reading and drops the commands
// already read, so a script is loaded whole or not at all.
bool ScriptRunner::Load(const std::string& text, const std::string& name, std::string* error) {
    commands_.clear();
    name_ = name;
    pc_ = 0;
    phase_ = 0;
    failure_.clear();
    finished_ = false;
    auto bad = [&](int line, const std::string& source, const std::string& why) {
        if (error) *error = name + " line " + std::to_string(line) + ": " + source + ": " + why;
        commands_.clear();
        return false;
    };
    int lineNo = 0;
    std::size_t pos = 0;
    // The <= admits a last line without a line break; pos then becomes size + 1, which ends the
    // loop. A text ending in a line break gives one more empty line, which is skipped.
    while (pos <= text.size()) {
        auto nl = text.find('\n', pos);
        std::string raw = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        Command c;
        // Counted over blank lines and comments too, so that messages name the line as an editor
        // shows it.
        c.line = lineNo;
        c.source = line;
        auto space = line.find_first_of(" \t");
        c.verb = line.substr(0, space);
        std::string rest = space == std::string::npos ? "" : Trim(line.substr(space));
        if (!Verbs().count(c.verb)) return bad(lineNo, line, "unknown command '" + c.verb + "'");
        if (c.verb == "click" || c.verb == "down" || c.verb == "up") {
            if (rest.empty()) return bad(lineNo, line, c.verb + " needs an object path");
            // The whole remainder is the path, so spaces in it need no quotes, unlike in drag,
            // which has to separate two.
            c.args = {Unquote(rest)};
        } else if (c.verb == "drag") {
            std::vector<std::string> t;
            if (!Tokens(rest, t) || t.size() != 2) return bad(lineNo, line, "drag needs two object paths");
            c.args = t;
        } else if (c.verb == "type" || c.verb == "expect-log") {
            std::string unescaped, why;
            if (rest.empty()) return bad(lineNo, line, c.verb + " needs a text");
            if (c.verb == "type") {
                if (!Unescape(Unquote(rest), unescaped, why)) return bad(lineNo, line, why);
            } else {
                // Not unescaped: a backslash in expect-log stands for itself.
                unescaped = Unquote(rest);
            }
            // Catches a text of just two quotes. RunOne reads the first character of a typed text
            // without a check, and an empty expect-log would match any line.
            if (unescaped.empty()) return bad(lineNo, line, c.verb + " needs a text");
            c.args = {unescaped};
        } else if (c.verb == "key" || c.verb == "shot") {
            if (rest.empty())
                return bad(lineNo, line, c.verb == "key" ? "key needs a key name" : "shot needs a file");
            c.args = {Unquote(rest)};
        } else if (c.verb == "wait") {
            auto n = Number(rest);
            if (!n) return bad(lineNo, line, "wait needs a number of seconds, not '" + rest + "'");
            c.number = *n;
        } else if (c.verb == "until-active") {
            if (rest.empty()) return bad(lineNo, line, "until-active needs an object path");
            c.number = kDefaultUntilTimeout;
            std::string path = rest;
            auto last = rest.find_last_of(" \t");
            // A last word that is a number is the timeout: Menu/Play 5 waits 5 seconds for
            // Menu/Play. A path that itself ends in a number needs quotes, as in "Level 2", since
            // the closing quote skips this step.
            if (last != std::string::npos && rest.back() != '"') {
                if (auto n = Number(rest.substr(last + 1))) {
                    c.number = *n;
                    path = Trim(rest.substr(0, last));
                }
            }
            c.args = {Unquote(path)};
        } else if (c.verb == "expect-text") {
            std::string path, expected;
            // An expected text of "" still has its two quotes here, so it passes; the line after
            // the error removes them.
            if (!FirstWord(rest, path, expected) || path.empty() || expected.empty())
                return bad(lineNo, line, "expect-text needs an object path and a text");
            c.args = {path, Unquote(expected)}; // "" expects an empty text
        } else if (c.verb == "quit") {
            if (!rest.empty()) return bad(lineNo, line, "quit takes nothing after it");
        }
        commands_.push_back(std::move(c));
    }
    return true;
}

bool ScriptRunner::LoadFile(const std::string& path, std::string* error) {
    auto text = Files::Read(path);
    if (!text) {
        if (error) *error = "cannot read the script " + path;
        return false;
    }
    return Load(*text, path, error);
}

// Detaching first leaves one hook and one listener at most. The runner keeps a plain pointer to
// the world, so it must be detached or destroyed before the world is.
void ScriptRunner::Attach(World& world) {
    Detach();
    world_ = &world;
    hook_ = world.AddHook(World::Phase::Input, [this] {
        if (!world_) return;
        // Comes before Step, so that the events a command injects fall into the frame just begun.
        Input::BeginFrame(world_->clock().frameCount);
        Step(*world_);
    });
    // The capture of the log is bounded; the runner keeps its own record for expect-log.
    auto seen = seen_;
    listener_ = Log::AddListener([seen](LogLevel, const std::string& text) { seen->push_back(text); });
}

// May be called repeatedly or without an Attach: 0 marks a hook or listener that is not there.
void ScriptRunner::Detach() {
    if (world_ && hook_) world_->RemoveHook(hook_);
    if (listener_) Log::RemoveListener(listener_);
    world_ = nullptr;
    hook_ = listener_ = 0;
}

// Returns false so that a bool helper can fail in one statement. It stops the script but not the
// world; Step and FrameDrawn call Quit.
bool ScriptRunner::Fail(const Command& c, const std::string& why) {
    failure_ = name_ + " line " + std::to_string(c.line) + ": " + c.source + ": " + why;
    Log::Error("Script failed: " + failure_);
    finished_ = true;
    return false;
}

// A UI rectangle comes first and gives its centre; other objects go through the main camera and
// count when in front of it.
std::optional<Vector2> ScriptRunner::ScreenPointOf(const SceneObject* object) {
    if (!object) return std::nullopt;
    if (auto r = engine::UiScreenRect(object)) return r->center();
    if (Camera* cam = Camera::main()) {
        Vector3 s = cam->WorldToScreenPoint(object->transform().position());
        if (s.z > 0) return Vector2{s.x, s.y};
    }
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::TextOf(const SceneObject* object) {
    if (!object) return std::nullopt;
    for (auto& c : object->components()) {
        if (!c->IsAlive()) continue;
        const TypeInfo* type = c->typeInfo();
        if (!type) continue;
        std::optional<std::string> found;
        WriteContext ctx;
        // The cast to void gives the address of the complete object, whatever base the component
        // pointer refers to, because the field writers get an untyped pointer.
        type->ForEachField(dynamic_cast<const void*>(c.get()), [&](const FieldInfo& f, const void* p) {
            // The visit cannot be broken off, so later fields are passed over once a text is
            // found.
            if (found || f.name != "text") return;
            JsonValue v = f.write(p, ctx);
            if (v.IsString()) found = v.AsString();
        });
        // A component without a text, or whose "text" is not a string, lets the search go on to
        // the next one.
        if (found) return found;
    }
    return std::nullopt;
}

// Yield runs the same command again next frame, NextFrame moves on but waits for that frame, and
// Continue lets the next command run at once. After a Fail the value no longer matters, since Step
// looks at failed() first.
ScriptRunner::Next ScriptRunner::RunOne(World& world, const Command& c) {
    const double now = world.clock().unscaledTime;
    // Finds where to point, or fails the script with the reason. An inactive object is refused.
    auto target = [&](const std::string& path, Vector2& at) {
        SceneObject* o = world.FindPath(path);
        if (!o) return Fail(c, "no object at " + path);
        if (!o->activeInHierarchy()) return Fail(c, path + " is not active");
        auto p = ScreenPointOf(o);
        if (!p) return Fail(c, path + " has no place on the screen (no UI rectangle, no camera)");
        at = *p;
        return true;
    };
    const std::string& v = c.verb;
    if (v == "click" || v == "down" || v == "up") {
        if (phase_ == 0) {
            Vector2 at;
            if (!target(c.args[0], at)) return Next::Yield;
            // Remembered for the release of a click, since the press may move, hide or remove the
            // object.
            dragFrom_ = at;
            Input::InjectPointerMove(at);
            // A click and a down press here, an up releases. The click then releases one frame
            // later, so that press and release are seen in separate frames.
            Input::InjectPointer(at, v != "up");
            if (v == "click") {
                phase_ = 1;
                return Next::Yield;
            }
            return Next::NextFrame;
        }
        Input::InjectPointer(dragFrom_, false);
        return Next::NextFrame;
    }
    if (v == "drag") {
        if (phase_ == 0) {
            // Both ends are fixed before the press, so a target that moves during the drag does
            // not change the path.
            if (!target(c.args[0], dragFrom_) || !target(c.args[1], dragTo_)) return Next::Yield;
            Input::InjectPointerMove(dragFrom_);
            Input::InjectPointer(dragFrom_, true);
            phase_ = 1;
            return Next::Yield;
        }
        // Phases 1 to 10 move the pointer by a tenth of the way each; phase 10 lands exactly on
        // the target, and the release follows in phase 11.
        if (phase_ <= kDragFrames) {
            Input::InjectPointerMove(
                Vector2::Lerp(dragFrom_, dragTo_, static_cast<float>(phase_) / kDragFrames));
            ++phase_;
            return Next::Yield;
        }
        Input::InjectPointer(dragTo_, false);
        return Next::NextFrame;
    }
    if (v == "type") {
        auto chars = CodePoints(c.args[0]);
        // Each character takes two phases, press then release, so "ab" takes four frames: phases 0
        // and 1 for a, 2 and 3 for b.
        std::size_t i = static_cast<std::size_t>(phase_ / 2);
        std::string key = KeyFor(chars[i]);
        if (phase_ % 2 == 0) {
            Input::InjectKey(key, true);
            Input::InjectText(chars[i]);
        } else {
            Input::InjectKey(key, false);
            // After the last release the command is done; without this test the next phase would
            // read past the end.
            if (i + 1 >= chars.size()) return Next::NextFrame;
        }
        ++phase_;
        return Next::Yield;
    }
    if (v == "key") {
        if (phase_ == 0) {
            Input::InjectKey(c.args[0], true);
            // As the window's keyboard does: these two also arrive as typed characters.
            if (c.args[0] == "Backspace") Input::InjectText("\b");
            if (c.args[0] == "Return" || c.args[0] == "Keypad Enter") Input::InjectText("\n");
            phase_ = 1;
            return Next::Yield;
        }
        Input::InjectKey(c.args[0], false);
        return Next::NextFrame;
    }
    if (v == "wait") {
        if (phase_ == 0) {
            // The time counts from the frame in which the command is first reached, not from the
            // start of the script.
            phaseStart_ = now;
            phase_ = 1;
        }
        // The tolerance keeps rounding in the summed frame times from costing an extra frame. A
        // wait of 0 goes on within the same frame.
        return now - phaseStart_ >= c.number - 1e-9 ? Next::Continue : Next::Yield;
    }
    if (v == "until-active") {
        if (phase_ == 0) {
            phaseStart_ = now;
            phase_ = 1;
        }
        SceneObject* o = world.FindPath(c.args[0]);
        // Tested before the time, so an object that becomes active on the very last frame still
        // passes.
        if (o && o->activeInHierarchy()) return Next::Continue;
        if (now - phaseStart_ >= c.number - 1e-9) {
            char buf[64];
            // %g writes 10 or 2.5 without trailing zeros.
            std::snprintf(buf, sizeof buf, "%g", c.number);
            Fail(c,
                 c.args[0] + (o ? " is still not active" : " still does not exist") + " after " + buf + " s");
            return Next::Yield;
        }
        return Next::Yield;
    }
    if (v == "shot") {
        // Only notes the command's index, as the frame is not drawn yet. The commands after it run
        // on, so input they inject in this frame comes before the picture is taken.
        pendingShots_.push_back(pc_);
        return Next::Continue;
    }
    if (v == "expect-log") {
        const std::string& text = c.args[0];
        // Looks back over the log once and does not wait for a line to come. The log's own capture
        // is tried first, then the runner's record, which still has lines the capture has dropped.
        bool found = Log::Contains(text);
        for (std::size_t i = 0; !found && i < seen_->size(); ++i)
            found = (*seen_)[i].find(text) != std::string::npos;
        if (!found) Fail(c, "no line of the log contains \"" + text + "\"");
        return found ? Next::Continue : Next::Yield;
    }
    // Compares once, at this moment, and must match exactly; a text that appears later needs a
    // wait or until-active before it.
    if (v == "expect-text") {
        SceneObject* o = world.FindPath(c.args[0]);
        if (!o) {
            Fail(c, "no object at " + c.args[0]);
            return Next::Yield;
        }
        auto text = TextOf(o);
        if (!text) {
            Fail(c, c.args[0] + " has no text");
            return Next::Yield;
        }
        if (*text != c.args[1]) {
            Fail(c, "the text is \"" + *text + "\", not \"" + c.args[1] + "\"");
            return Next::Yield;
        }
        return Next::Continue;
    }
    // quit
    finished_ = true;
    world.Quit();
    return Next::Yield;
}

// Runs as many commands in one frame as do not need to wait: a shot followed by an expect-log
// takes a single pass, while a click ends the frame twice, after its press and after its release.
void ScriptRunner::Step(World& world) {
    while (!finished_) {
        if (pc_ >= commands_.size()) {
            // Set so that the end is handled once, although the hook keeps calling every frame.
            finished_ = true;
            if (quitAtEnd) world.Quit();
            return;
        }
        const Command& c = commands_[pc_];
        Next n = RunOne(world, c);
        // Must come before the finished_ test: Fail sets finished_ too, and returning there would
        // leave the world running.
        if (failed()) {
            world.Quit();
            return;
        }
        if (finished_) return;
        if (n == Next::Yield) return;
        ++pc_;
        // Every command counts on starting in phase 0.
        phase_ = 0;
        if (n == Next::NextFrame) return;
    }
}

void ScriptRunner::FrameDrawn(Renderer& renderer) {
    // Emptied before saving, so each shot is taken once. The clear is needed because a moved-from
    // vector is not promised to be empty.
    auto shots = std::move(pendingShots_);
    pendingShots_.clear();
    // Shots asked for in the same frame all show that frame, each in its own file. They are saved
    // even if the script has since failed.
    for (std::size_t index : shots) {
        const Command& c = commands_[index];
        if (renderer.SaveScreenshot(c.args[0])) {
            Log::Info("Script: screenshot " + c.args[0]);
        } else if (!failed()) {
            Fail(c, "cannot write the screenshot " + c.args[0]);
            if (world_) world_->Quit();
        }
    }
}

} // namespace engine::testing
