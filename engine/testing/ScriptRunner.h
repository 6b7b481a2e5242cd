#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Renderer;
class SceneObject;
class World;
} // namespace engine

namespace engine::testing {

// Scripted input, one command a line, played into the running app as a person would drive it:
//
//   click PATH            press and release the pointer over the object (two frames)
//   down PATH / up PATH   press, or release, the pointer over the object
//   drag PATH PATH        press over the first, move over ten frames to the second, release there
//   type TEXT             one character a frame, each with its key going down ("\n" Return, "\b"
//                         Backspace, "\t" Tab, "\\" a backslash; quotes around TEXT keep its spaces)
//   key NAME              a key by SDL's name ("Return", "Up", "A") down for one frame, then up
//   wait SECONDS          real seconds of app time
//   until-active PATH [TIMEOUT]   wait until the object is active (10 s unless given)
//   shot FILE             a PNG of the next drawn frame
//   expect-log TEXT       a line of the log so far contains TEXT
//   expect-text PATH TEXT the text of the Text component on the object is TEXT
//   quit                  quit the app
//
// "#" starts a comment line. PATH is a scene object path from a root ("Canvas/HUD/Continue"). The
// pointer goes to the centre of the object's UI rectangle, or, without one, to its position as the
// main camera sees it. A failed expectation stops the script, names the line, and quits the app.
class ScriptRunner {
public:
    struct Command {
        int line = 0;
        std::string source; // the line as written
        std::string verb;
        std::vector<std::string> args;
        double number = 0; // seconds of wait and until-active
    };

    ScriptRunner();
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // False with a message naming the line ("script.txt line 3: ...") when the script is malformed;
    // nothing runs then.
    bool Load(const std::string& text, const std::string& name, std::string* error);
    bool LoadFile(const std::string& path, std::string* error);
    const std::vector<Command>& commands() const { return commands_; }

    // Plays the script in the world's input phase, after the window's own input of the frame.
    void Attach(World& world);
    void Detach();
    // One frame of the script: what it injects lands in this frame's input. Attach calls it.
    void Step(World& world);
    // After the frame is drawn and before it is shown: writes the screenshots asked for.
    void FrameDrawn(Renderer& renderer);
    // Whether the next drawn frame is wanted for a picture.
    bool HasPendingShots() const { return !pendingShots_.empty(); }

    bool finished() const { return finished_; }
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // Quit the app when the script runs out (the headless run); otherwise it keeps running.
    bool quitAtEnd = true;

    // The screen point a command aims at for this object, if it has one.
    static std::optional<Vector2> ScreenPointOf(const SceneObject* object);
    // The text of the first component on the object with a string setting "text".
    static std::optional<std::string> TextOf(const SceneObject* object);

private:
    bool Fail(const Command& c, const std::string& why);
    enum class Next { Continue, Yield, NextFrame };
    Next RunOne(World& world, const Command& c);

    std::vector<Command> commands_;
    std::string name_;
    std::size_t pc_ = 0;
    int phase_ = 0;
    double phaseStart_ = 0;
    Vector2 dragFrom_, dragTo_;
    std::vector<std::size_t> pendingShots_; // commands whose picture is due
    std::string failure_;
    bool finished_ = false;
    World* world_ = nullptr;
    int hook_ = 0;
    int listener_ = 0;
    std::shared_ptr<std::vector<std::string>> seen_;
};

} // namespace engine::testing
