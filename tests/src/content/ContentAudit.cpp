/*
 * Turns scenes and templates into live object trees and reads them for content mistakes, returning
 * one text line for each problem or a plain yes or no. WithScene and ForEachBuilt build a tree in
 * a short-lived world and pass it on as a Built, whose raw pointers are good only until the
 * callback returns. Most checks then walk the objects with ForEachObject, and those that look
 * inside settings write each component out as JSON and search it by key. Object references in that
 * JSON are indexes into a vector filled during the same write, so the two must be kept together.
 * Paths are resolved against the content folder in force at the time of the call.
 */
#include "ContentAudit.h"

#include "localization/UILocalize.h"
#include "minigames/plaza/PlazaLabel.h"
#include "screens/HUD.h"
#include "screens/MainMenuHUDManager.h"
#include "screens/ModuleManager.h"
#include "screens/Screen.h"

#include "engine/core/Files.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using engine::JsonValue;
using engine::SceneObject;

namespace content_audit {

namespace {

// Writes each object reference as its position in objects_, so the first one into an empty vector
// becomes {"live": 0}. Live turns the number back into the pointer. The vector is borrowed and has
// to outlive this context.
class LiveRefs : public engine::WriteContext {
public:
    explicit LiveRefs(std::vector<SceneObject*>& objects) : objects_(objects) {}
    JsonValue ObjectRef(const SceneObject* o) override {
        JsonValue j = JsonValue::MakeObject();
        // The index is taken before the push, so it is the slot the object is about to fill.
        j.Set("live", static_cast<long long>(objects_.size()));
        objects_.push_back(const_cast<SceneObject*>(o));
        return j;
    }

private:
    std::vector<SceneObject*>& objects_;
};

// Paths come back relative to the content root with forward slashes, such as
// templates/common/Salida.json, the form Holder::Make and the reports use. If the folder cannot be
// opened, the error code ends the loop before its first step and the list is empty.
std::vector<std::string> TemplateFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path root = engine::Content::PathOf("templates");
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            out.push_back(fs::relative(it->path(), engine::Content::Root()).generic_string());
    // Directory iteration has no set order, so sorting keeps the order of reports the same from
    // run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// A world with one inactive canvas of the reference size, for templates to be made under without
// starting.
struct Holder {
    // The world owns all that is made under the canvas, so pointers from Make must not be used
    // once the Holder is gone.
    engine::World world;
    SceneObject* canvas = nullptr;
    Holder() {
        auto& scene = world.CreateScene("audit");
        auto doc = JsonValue::Parse(R"({"objects": [{"name": "Canvas", "active": false, "rect": {},
            "components": [{"type": "engine.ui.Canvas"}]}]})");
        engine::BuildScene(*doc, scene);
        canvas = scene.roots().front().get();
    }
    SceneObject* Make(const std::string& path) {
        return engine::Instantiate(engine::Resources::LoadTemplate(path), canvas);
    }
};

// Asks the type registry whether a live component's type knows the message; nothing is sent.
// Components without type info cannot answer.
bool Answers(const SceneObject* o, const std::string& method) {
    for (auto& c : o->components())
        if (c->IsAlive() && c->typeInfo() && c->typeInfo()->HasMessage(method)) return true;
    return false;
}

// The object itself counts as well as its descendants. Once one answers, the callback returns
// false and the test on found skips any further lookups.
bool AnswersBelow(const SceneObject* o, const std::string& method) {
    bool found = false;
    const_cast<SceneObject*>(o)->ForEachInTree([&](SceneObject* d) {
        found = found || Answers(d, method);
        return !found;
    });
    return found;
}

// Gives null for a reference that is absent or is not a "live" object, which callers treat as no
// target set. A negative index becomes a huge unsigned number in the cast, so the one bounds test
// rejects it too.
SceneObject* Live(const JsonValue* ref, const std::vector<SceneObject*>& objects) {
    if (!ref || !ref->IsObject() || !ref->Has("live")) return nullptr;
    auto i = static_cast<std::size_t>((*ref)["live"].AsInt(-1));
    return i < objects.size() ? objects[i] : nullptr;
}

// Returns the first match in walk order, or null. Later matches are ignored, so a scene with two
// module managers is judged by the first.
template <class T>
T* FindComponent(const Built& b) {
    T* found = nullptr;
    ForEachObject(b, [&](SceneObject* o) {
        if (!found) found = o->GetComponent<T>();
    });
    return found;
}

// The canvas size of a UI element from its rect data, up to its canvas; none outside a canvas.
std::optional<engine::Vector2> SizeOf(SceneObject* o) {
    if (!o) return std::nullopt;
    // The canvas ends the climb: its reference resolution is the size its children's anchors are
    // measured against.
    if (auto* canvas = o->GetComponent<engine::Canvas>()) return canvas->referenceResolution;
    auto* rt = o->rectTransform();
    if (!rt) return std::nullopt;
    auto parent = SizeOf(o->parent());
    if (!parent) return std::nullopt;
    // The anchors take a share of the parent and sizeDelta is added to it. Under a parent 400
    // wide, anchors 0 to 1 with a sizeDelta of -20 give 380; with both anchors equal the share is
    // 0 and sizeDelta is the whole width.
    return engine::Vector2{parent->x * (rt->anchorMax.x - rt->anchorMin.x) + rt->sizeDelta.x,
                           parent->y * (rt->anchorMax.y - rt->anchorMin.y) + rt->sizeDelta.y};
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// Narration: a clip of a voice-over clip source, or a clip kept with the narration.
bool IsNarration(const std::string& assetPath) {
    if (assetPath.find("/narration/") != std::string::npos) return true;
    if (fs::path(assetPath).extension() != ".json") return false;
    auto text = engine::Files::Read(engine::Content::PathOf(assetPath));
    auto doc = text ? JsonValue::Parse(*text, nullptr, true) : std::nullopt;
    return doc && (*doc)["type"].AsString() == "AudioClipSource" &&
           (*doc)["settings"]["isVoiceOver"].AsBool();
}

// Looks at each "asset" string at any depth of the settings, so a reference to narration is
// enough, whether or not the component would play it. Once found is set, no more asset files are
// opened.
bool TreeHasNarration(const Built& b) {
    bool found = false;
    ForEachObject(b, [&](SceneObject* o) {
        for (auto& c : o->components()) {
            if (found || !c->IsAlive()) continue;
            std::vector<SceneObject*> objects;
            ForEachJsonObject(SettingsOf(c.get(), objects), [&](const JsonValue& j) {
                if (auto* a = j.Find("asset"); a && a->IsString())
                    found = found || IsNarration(a->AsString());
            });
        }
    });
    return found;
}

} // namespace

// When the scene file cannot be read or parsed, fn is not called at all, so a result the caller
// sets inside it keeps its starting value. The world is local, so fn must not keep the roots for
// later.
void WithScene(const std::string& name, const std::function<void(const Built&)>& fn) {
    auto text = engine::Files::Read(engine::Content::PathOf(engine::SceneManager::PathOf(name)));
    auto doc = text ? JsonValue::Parse(*text, nullptr, true) : std::nullopt;
    if (!doc) return;
    engine::World world;
    auto& scene = world.CreateScene(name);
    engine::BuildScene(*doc, scene);
    Built b{name, true, engine::SceneManager::BuildIndexOf(name), {}};
    for (auto& r : scene.roots())
        b.roots.push_back(r.get());
    fn(b);
}

void ForEachBuilt(const std::function<void(const Built&)>& fn) {
    for (const auto& name : engine::SceneManager::BuildList())
        WithScene(name, fn);
    for (const auto& path : TemplateFiles()) {
        // Each template gets a world of its own, so nothing left by one can affect the next, and
        // fn runs while that world still exists. A template that yields no object is passed over.
        Holder holder;
        if (SceneObject* made = holder.Make(path)) fn(Built{path, false, -1, {made}});
    }
}

void ForEachObject(const Built& b, const std::function<void(SceneObject*)>& fn) {
    for (SceneObject* r : b.roots)
        r->ForEachInTree([&](SceneObject* o) {
            fn(o);
            return true;
        });
}

// Appends to objects without clearing it, so one vector can serve several components and their
// indexes stay distinct. A component without type info gives a default JSON value and adds no
// references.
JsonValue SettingsOf(const engine::Component* c, std::vector<SceneObject*>& objects) {
    LiveRefs refs(objects);
    // The cast to const void* gives the address of the whole object, which can differ from that of
    // its Component base when a class has several bases. Write receives an untyped pointer, so it
    // needs that address.
    return c->typeInfo() ? c->typeInfo()->Write(dynamic_cast<const void*>(c), refs) : JsonValue();
}

// An object is handed to fn before its members are searched. Plain values end the recursion, and
// arrays are entered without being passed to fn themselves.
void ForEachJsonObject(const JsonValue& v, const std::function<void(const JsonValue&)>& fn) {
    if (v.IsObject()) {
        fn(v);
        for (auto& [key, member] : v.AsObject())
            ForEachJsonObject(member, fn);
    } else if (v.IsArray()) {
        for (auto& e : v.AsArray())
            ForEachJsonObject(e, fn);
    }
}

// Built from the object upwards by putting each parent in front, as in Canvas/Mal. A null object
// gives an empty string.
std::string PathOf(const SceneObject* o) {
    std::string path = o ? o->name : "";
    for (const SceneObject* p = o ? o->parent() : nullptr; p; p = p->parent())
        path = p->name + "/" + path;
    return path;
}

// Recognises calls by the keys present in the written settings, not by component type, so a new
// component using the same shape is covered without a change here. Renaming one of those setting
// keys would make its calls go unnoticed.
std::vector<std::string> UnansweredMessages(const Built& b) {
    std::vector<std::string> out;
    ForEachObject(b, [&](SceneObject* o) {
        for (auto& c : o->components()) {
            if (!c->IsAlive() || !c->typeInfo()) continue;
            // Filled by SettingsOf before the callback first runs, and fresh for each component,
            // so the indexes in this JSON match this vector.
            std::vector<SceneObject*> objects;
            const std::string from = PathOf(o) + " (" + c->typeInfo()->simpleName + ")";
            ForEachJsonObject(SettingsOf(c.get(), objects), [&](const JsonValue& j) {
                auto check = [&](const JsonValue* ref, const std::string& name, bool below,
                                 const char* what) {
                    SceneObject* target = Live(ref, objects);
                    // An unset target or an empty name means that nothing is configured, which is
                    // no problem. SetActive is let through because it needs no component to answer
                    // it.
                    if (!target || name.empty() || name == "SetActive") return;
                    if (below ? AnswersBelow(target, name) : Answers(target, name)) return;
                    out.push_back(from + ": the " + what + " " + Quoted(name) + " to " + PathOf(target) +
                                  (below ? " and below it" : "") + " reaches no component that answers it");
                };
                if (j.Has("method") && j.Has("target")) {
                    check(j.Find("target"), j["method"].AsString(), false, "click action");
                } else if (j.Has("message") && j.Has("broadcast") && j.Has("targets")) {
                    // A broadcast may be answered anywhere in the target's tree, so LoadScene sent
                    // to a bare parent is fine when a child answers it. Without broadcast, the
                    // target itself must answer.
                    const bool below = j["broadcast"].AsBool();
                    check(j.Find("target"), j["message"].AsString(), below, "message");
                    for (auto& t : j["targets"].AsArray())
                        check(&t, j["message"].AsString(), below, "message");
                } else if (j.Has("gameObject") && j.Has("doneMessage")) {
                    // A cue holds up to four messages for the same gameObject; each is looked up
                    // by itself and empty ones are skipped.
                    for (const char* key :
                         {"initializationMessage", "message", "resetMessage", "doneMessage"})
                        check(j.Find("gameObject"), j[key].AsString(), false, "cue message");
                }
            });
        }
    });
    return out;
}

namespace {

// What keeps a text from fitting a box of `size` at `fontSize` in `fontPath`: a word wider than the
// box, a line too wide when it does not wrap, or more lines than the box has room for (a line that
// does not fit whole is not drawn). Empty when it fits.
std::string FitProblem(const std::string& fontPath, int fontSize, const std::string& text,
                       engine::Vector2 size, bool wraps) {
    auto font = engine::Font::Load(engine::Content::PathOf(fontPath), fontSize);
    if (!font) return "the font " + fontPath + " does not load";
    // Rounded down, so a text has to fit in whole units: a box 199.6 wide is treated as 199.
    const int width = static_cast<int>(std::floor(size.x));
    std::ostringstream problem;
    // With wrapping, only a single word can be too wide, since lines break between words. Without
    // it, the whole text is measured as it stands.
    if (wraps) {
        std::istringstream words(text);
        for (std::string word; words >> word;)
            if (font->LineWidth(word) > width) {
                problem << "the word " << Quoted(word) << " is " << font->LineWidth(word) << " wide";
                break;
            }
    } else if (font->Measure(text).width > width) {
        problem << "the line is " << font->Measure(text).width << " wide";
    }
    const int lines = static_cast<int>(font->Wrap(text, wraps ? width : 0).size());
    // The first line needs the font's full height and each further one a line skip. With a height
    // of 40 and a skip of 45, a box 200 high has room for 1 + 160/45, cut to 4 lines; a box 30
    // high has room for 0.
    const int room =
        size.y < font->Height() ? 0 : 1 + static_cast<int>((size.y - font->Height()) / font->LineSkip());
    // Lines are counted only when the width is fine, so each text is reported for one problem at
    // most.
    if (problem.str().empty() && lines > room)
        problem << lines << (lines == 1 ? " line" : " lines") << " with room for " << room;
    if (problem.str().empty()) return "";
    return Quoted(text) + " does not fit its " + std::to_string(width) + "x" +
           std::to_string(static_cast<int>(size.y)) + " box at size " + std::to_string(fontSize) + ": " +
           problem.str();
}

} // namespace

std::vector<std::string> TextsThatDoNotFit(const Built& b) {
    std::vector<std::string> out;
    ForEachObject(b, [&](SceneObject* o) {
        auto report = [&](const std::string& problem) {
            if (!problem.empty()) out.push_back(PathOf(o) + ": " + problem);
        };
        // A world object's label is made at run time in a box of its own.
        if (auto* plaza = o->GetComponent<Quarn::Tovra::Minigames::PlazaTentacion::PlazaLabel>())
            report(FitProblem(plaza->font, plaza->fontSize, plaza->text, plaza->size, true));
        auto* label = o->GetComponent<engine::Text>();
        // A ContentSizeFitter sizes the box to its content, so the stored rect says nothing about
        // fit. This return comes after the plaza label, which is measured whatever else the object
        // has.
        if (!label || o->GetComponent<engine::ContentSizeFitter>()) return;
        std::string text = label->text;
        // The localized string replaces the text stored in the component when there is a key, so
        // that is the one measured, in the language in force during the run.
        if (auto* localize = o->GetComponent<Quarn::Framework::Localization::UILocalize>())
            if (!localize->key.empty()) text = localize->GetLocalizedString();
        // An empty text is measured too: what code writes there later needs a line's room.
        if (auto size = SizeOf(o))
            report(FitProblem(label->font, label->fontSize, text, *size,
                              label->horizontalOverflow == engine::Text::HorizontalOverflow::Wrap));
    });
    return out;
}

std::vector<std::string> TextsNotInAndika(const Built& b) {
    std::vector<std::string> out;
    ForEachObject(b, [&](SceneObject* o) {
        if (auto* label = o->GetComponent<engine::Text>())
            if (label->font.rfind("fonts/Andika-", 0) != 0)
                out.push_back(PathOf(o) + ": " + label->font +
                              " (use fonts/Andika-Regular.ttf or Andika-Bold.ttf)");
    });
    return out;
}

// The scene's own tree is searched first; the first screen is built only if that finds nothing.
// Later screens are left to SilentLessonScreens.
bool HasNarration(const Built& b) {
    if (TreeHasNarration(b)) return true;
    // A scene of screens speaks through them, starting with the first.
    auto* module = FindComponent<Tovra::Framework::ModuleManager>(b);
    if (!module || !module->fisrtScreen) return false;
    Holder holder;
    SceneObject* first = engine::Instantiate(module->fisrtScreen, holder.canvas);
    return first && TreeHasNarration(Built{b.name, false, -1, {first}});
}

// Walks the screens breadth first from the first one, using queue as both work list and visiting
// order. A silent screen is reported and still followed, so Uno to Dos to Tres reaches Tres even
// when Dos is silent. Scenes without a module manager or a first screen give an empty list.
std::vector<std::string> SilentLessonScreens(const Built& b) {
    std::vector<std::string> out;
    auto* module = FindComponent<Tovra::Framework::ModuleManager>(b);
    if (!module || !module->fisrtScreen.file) return out;
    std::vector<std::string> queue{module->fisrtScreen.file->path};
    std::set<std::string> seen(queue.begin(), queue.end());
    // The loop adds to queue while it runs, so it goes by index and reads the size afresh each
    // time; iterators would be invalidated by push_back.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Holder holder;
        SceneObject* screen = holder.Make(queue[i]);
        if (!screen) continue;
        Built one{queue[i], false, -1, {screen}};
        if (!TreeHasNarration(one)) out.push_back(queue[i]);
        // Every screen this one can lead to: its own next and the like, and its buttons' jumps.
        ForEachObject(one, [&](SceneObject* o) {
            for (auto& c : o->components()) {
                if (!c->IsAlive()) continue;
                std::vector<SceneObject*> objects;
                ForEachJsonObject(SettingsOf(c.get(), objects), [&](const JsonValue& j) {
                    auto* t = j.Find("template");
                    // Skipping paths already seen ends the walk when screens lead back to each
                    // other, and keeps a screen from being reported twice.
                    if (!t || !t->IsString() || seen.count(t->AsString())) return;
                    // A "template" setting may name something other than a screen, so it is built
                    // once to see whether its root has a Screen. Only then is it queued.
                    Holder probe;
                    SceneObject* made = probe.Make(t->AsString());
                    if (made && made->GetComponent<Tovra::Framework::Screen>()) {
                        seen.insert(t->AsString());
                        queue.push_back(t->AsString());
                    }
                });
            }
        });
    }
    return out;
}

// Meant for scenes: a template built under a Holder sits below an inactive canvas, so no button in
// it counts as shown.
bool HasWayBack(const Built& b) {
    // A shown button whose configured click leaves the scene, or asks to.
    static const std::set<std::string> leaving{"LoadScene", "DoLoadScene", "Ask", "LoadMainMenu",
                                               "ShowExitPanel"};
    bool found = false;
    ForEachObject(b, [&](SceneObject* o) {
        auto* button = o->GetComponent<engine::Button>();
        if (found || !button || !o->activeInHierarchy()) return;
        for (auto& call : button->onClick.persistentCalls)
            found = found ||
                    (leaving.count(call.method) && call.target && Answers(call.target.get(), call.method));
    });
    if (found) return true;
    // The HUD's exit, shown and filled at run time by the main menu's manager or by screens that
    // allow it.
    auto* hud = FindComponent<Tovra::Framework::HUD>(b);
    auto* exit = hud ? hud->exitButton.get() : nullptr;
    // The exit button's own place in the tree must be active as well; a hidden one counts for
    // nothing, even with a manager that would fill it.
    if (!exit || !exit->gameObject()->activeInHierarchy()) return false;
    if (FindComponent<Tovra::Framework::MainMenuHUDManager>(b)) return true;
    auto* module = FindComponent<Tovra::Framework::ModuleManager>(b);
    if (!module || !module->fisrtScreen) return false;
    // The first screen is a template and not part of the scene's tree, so it is built here just to
    // read allowExit from its root.
    Holder holder;
    SceneObject* first = engine::Instantiate(module->fisrtScreen, holder.canvas);
    auto* screen = first ? first->GetComponent<Tovra::Framework::Screen>() : nullptr;
    return screen && screen->allowExit;
}

} // namespace content_audit
