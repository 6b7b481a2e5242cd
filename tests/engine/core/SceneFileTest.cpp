/*
 * Checks how scene and template JSON becomes live objects, and how templates and live objects are
 * copied. Small registered components and one asset type hold references of different kinds and
 * record in Awake what they could already see, which shows whether references were resolved before
 * the lifecycle began. The fixture points the harness at the test content folder, from which
 * templates and assets named in the JSON are loaded. Some tests build from text written here,
 * others instantiate directly, and one collects the problems found in a faulty scene.
 */
#include "CoreTestSupport.h"

#include "engine/core/Asset.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace coretest;
using engine::Ref;
using engine::SceneObject;
using engine::testing::Harness;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class Label : public engine::Component {
public:
    std::string text;
    // The names given to Setting are the keys a file may use under "settings". A key that is not
    // registered is reported as a problem when the scene is built.
    static void Register(engine::TypeBuilder<Label>& t) {
        t.Base<engine::Component>();
        t.Setting("text", &Label::text);
    }
};

class PrefsAsset : public engine::Asset {
public:
    float volume = 1;
    std::string title;
    static void Register(engine::TypeBuilder<PrefsAsset>& t) {
        t.Setting("volume", &PrefsAsset::volume);
        t.Setting("title", &PrefsAsset::title);
    }
};

// Points at other objects, components, assets and templates, and shows in Awake what it saw.
class Linker : public engine::Component {
public:
    Ref<SceneObject> target;
    Ref<Label> label;
    std::shared_ptr<engine::TextAsset> note;
    std::shared_ptr<PrefsAsset> prefs;
    engine::TemplateRef spawn;
    int count = 0;
    std::vector<Ref<SceneObject>> many;

    // Unresolved references are written as "null" and not followed, so the record shows exactly
    // which links were in place when Awake ran.
    void Awake() override {
        Record(name() + ".Awake target=" + (target ? target->name : "null") +
               " label=" + (label ? label->text : "null"));
    }
    static void Register(engine::TypeBuilder<Linker>& t) {
        t.Base<engine::Component>();
        t.Setting("target", &Linker::target);
        t.Setting("label", &Linker::label);
        t.Setting("note", &Linker::note);
        t.Setting("prefs", &Linker::prefs);
        t.Setting("spawn", &Linker::spawn);
        t.Setting("count", &Linker::count);
        t.Setting("many", &Linker::many);
    }
};

// Instantiates its template from inside its own Awake.
class Factory : public engine::Component {
public:
    engine::TemplateRef product;
    // Not registered as a setting, since it is filled in by Awake and not by a file.
    engine::SceneObject* made = nullptr;
    void Awake() override {
        Record("Factory.Awake.begin");
        // The product becomes a child of this object. Its own Awake runs inside this call, so its
        // record falls between the begin and end marks.
        made = engine::Instantiate(product, gameObject());
        Record("Factory.Awake.end");
    }
    static void Register(engine::TypeBuilder<Factory>& t) {
        t.Base<engine::Component>();
        t.Setting("product", &Factory::product);
    }
};

} // namespace

// The name given here is what a file writes as "type". The part after the last dot works too: the
// scene below uses both "Test.Scene.Linker" and plain "Linker".
TOVRA_REGISTER_TYPE(Factory, "Test.Scene.Factory");
TOVRA_REGISTER_TYPE(Label, "Test.Scene.Label");
TOVRA_REGISTER_TYPE(PrefsAsset, "Test.Scene.PrefsAsset");
TOVRA_REGISTER_TYPE(Linker, "Test.Scene.Linker");

namespace {

Harness::Options TestContent() {
    Harness::Options o;
    o.contentRoot = ContentDir();
    return o;
}

class SceneFileTest : public ::testing::Test {
protected:
    // The recorded events are shared by all tests, so each one starts by emptying them. The
    // harness member already exists by then.
    void SetUp() override { ClearEvents(); }
    Harness h{TestContent()};
};

// First refers ahead to second and third, and third refers back to first, so building the objects
// in one pass, in either order, could not resolve every link. Key1 is a template instance that
// overrides a setting of its child, and UsesKey reaches into that instance by id and path.
const char* kScene = R"({
  // References may point before or after the referring object.
  "objects": [
    {"name": "First", "id": "first", "tag": "Player",
     "transform": {"position": [1, 2, 3], "rotation": [0, 0, -90], "scale": {"x": 2, "y": 2, "z": 1}},
     "components": [{"type": "Test.Scene.Linker", "settings": {
        "target": {"object": "second"},
        "label": {"object": "second", "component": "Test.Scene.Label"},
        "note": {"asset": "resources/Note.txt"},
        "prefs": {"asset": "resources/Prefs.json"},
        "spawn": {"template": "templates/Key.json"},
        "many": [{"object": "first"}, {"object": "third"}, null]}}]},
    {"name": "Second", "id": "second", "active": true,
     "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [10, 20]},
     "components": [{"type": "Test.Scene.Label", "settings": {"text": "dos"}}],
     "children": [{"name": "Hidden", "active": false, "components": [{"type": "Test.Recorder"}]}]},
    {"name": "Third", "id": "third",
     "components": [{"type": "Linker", "enabled": false, "settings": {"target": {"object": "first"}}}]},
    {"template": "templates/Key.json", "name": "Key1", "id": "key1",
     "overrides": [{"path": "Label", "component": "Label", "settings": {"text": "hola"}}]},
    {"name": "UsesKey", "components": [{"type": "Linker", "settings": {
        "target": {"object": "key1", "path": "Label"}, "label": {"object": "key1", "path": "Label"}}}]}
  ]
})";

TEST_F(SceneFileTest, ReferencesResolveInTwoPhasesBeforeTheLifecycle) {
    ASSERT_TRUE(h.LoadSceneText(kScene));
    auto* first = h.Find("First");
    auto* second = h.Find("Second");
    auto* third = h.Find("Third");
    ASSERT_TRUE(first && second && third);
    auto* l1 = first->GetComponent<Linker>();
    EXPECT_EQ(l1->target.get(), second);
    EXPECT_EQ(l1->label.get(), second->GetComponent<Label>());
    EXPECT_EQ(third->GetComponent<Linker>()->target.get(), first);
    // Disabling a component does not hold back its Awake: Third's record is expected further down.
    EXPECT_FALSE(third->GetComponent<Linker>()->enabled());
    // The null entry keeps its place in the list as an empty reference, so the size is 3 and not
    // 2.
    ASSERT_EQ(l1->many.size(), 3u);
    EXPECT_EQ(l1->many[0].get(), first);
    EXPECT_EQ(l1->many[1].get(), third);
    EXPECT_FALSE(l1->many[2]);

    ASSERT_TRUE(l1->note);
    EXPECT_EQ(l1->note->text, "hola ñandú\n");
    EXPECT_EQ(l1->note->path, "resources/Note.txt");
    EXPECT_EQ(l1->note->name, "Note");
    ASSERT_TRUE(l1->prefs);
    EXPECT_FLOAT_EQ(l1->prefs->volume, 0.5f);
    EXPECT_EQ(l1->prefs->title, "Configuración");
    EXPECT_EQ(engine::Resources::Load<PrefsAsset>("Prefs"), l1->prefs); // loaded once, shared
    ASSERT_TRUE(l1->spawn.file);
    EXPECT_EQ(l1->spawn.file->path, "templates/Key.json");

    // Awake already saw the resolved references, and the settings of the object after it.
    EXPECT_THAT(Events(), ::testing::Contains("First.Awake target=Second label=dos"));
    EXPECT_THAT(Events(), ::testing::Contains("Third.Awake target=First label=null"));

    EXPECT_EQ(first->tag, "Player");
    EXPECT_EQ(first->transform().localPosition, engine::Vector3(1, 2, 3));
    // The file says -90 degrees, and the angle reads back as -90 + 360 = 270. The tolerance allows
    // for rounding in the conversion.
    EXPECT_NEAR(first->transform().localEulerAngles().z, 270, 1e-3);
    EXPECT_EQ(first->transform().localScale, engine::Vector3(2, 2, 1));
    // Second is described by "rect" and not by "transform", which is what gives it a rect
    // transform.
    ASSERT_TRUE(second->rectTransform());
    EXPECT_EQ(second->rectTransform()->anchorMax, engine::Vector2(1, 1));
    EXPECT_EQ(second->rectTransform()->sizeDelta, engine::Vector2(10, 20));
    // An object authored inactive awakes only when it first becomes active.
    auto* hidden = h.Find("Second/Hidden");
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_THAT(Events(), ::testing::Not(::testing::Contains("Hidden.Awake")));
    hidden->SetActive(true);
    // Activation runs the lifecycle at once, with no frame step. The check asks for a superset
    // because the events of the scene load are still in the list.
    EXPECT_THAT(Events(), ::testing::IsSupersetOf({"Hidden.Awake", "Hidden.OnEnable"}));
    // Build problems are logged with the prefix "Loading", so this shows that the scene was built
    // without one.
    EXPECT_FALSE(engine::Log::Contains("Loading", engine::LogLevel::Error));
}

TEST_F(SceneFileTest, TemplateInstancesTakeOverridesAndKeepTheirOwnReferences) {
    ASSERT_TRUE(h.LoadSceneText(kScene));
    // An instance placed by a scene takes the name given there and gets no "(Clone)" suffix.
    auto* key = h.Find("Key1");
    ASSERT_TRUE(key);
    auto* label = h.Find("Key1/Label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetComponent<Label>()->text, "hola");
    // The template's own reference leads to the label inside this instance. The count checked next
    // comes from the template, as the scene does not set it and the default is 0.
    EXPECT_EQ(key->GetComponent<Linker>()->target.get(), label);
    EXPECT_EQ(key->GetComponent<Linker>()->count, 1);
    auto* uses = h.Find("UsesKey")->GetComponent<Linker>();
    EXPECT_EQ(uses->target.get(), label);
    // The file names only an object for this setting. The component on it is picked by the type of
    // the reference, here Label.
    EXPECT_EQ(uses->label.get(), label->GetComponent<Label>());

    // A template holding instances of another template, with overrides.
    auto panel = engine::Instantiate(engine::Resources::LoadTemplate("templates/Panel.json"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name, "Panel(Clone)");
    auto* ok = panel->Find("OkKey");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->Find("Label")->GetComponent<Label>()->text, "OK");
    EXPECT_EQ(ok->GetComponent<Linker>()->count, 2);
    // References stay within the instance even when the instance is itself nested in another
    // template.
    EXPECT_EQ(ok->GetComponent<Linker>()->target.get(), ok->Find("Label"));
    auto* hidden = panel->Find("HiddenKey/Label");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->activeSelf());
    // This instance keeps the template's text "key", so the "OK" given to its sibling did not leak
    // into the shared template.
    EXPECT_EQ(hidden->GetComponent<Label>()->text, "key");
}

TEST_F(SceneFileTest, InstantiatingATemplateRunsTheLifecycleAtOnceAndMapsReferencesIntoTheCopy) {
    auto t = engine::Resources::LoadTemplate("templates/Key.json");
    ASSERT_TRUE(t);
    // A second load returns the same shared template and not an equal copy.
    EXPECT_EQ(engine::Resources::LoadTemplate("templates/Key.json"), t);
    auto* parent = h.Create("Keys");
    auto* a = engine::Instantiate(t, parent);
    auto* b = engine::Instantiate(t, parent);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "Key(Clone)");
    EXPECT_EQ(a->parent(), parent);
    // No frame has been stepped, so both Awake calls ran inside Instantiate, each with its target
    // already set.
    EXPECT_THAT(Events(), ElementsAre("Key(Clone).Awake target=Label label=null",
                                      "Key(Clone).Awake target=Label label=null"));
    EXPECT_EQ(a->GetComponent<Linker>()->target.get(), a->Find("Label"));
    EXPECT_EQ(b->GetComponent<Linker>()->target.get(), b->Find("Label"));
    // Two instances must not share a child. If references were not mapped separately for each
    // copy, both targets could lead to the same label.
    EXPECT_NE(a->Find("Label"), b->Find("Label"));

    // Through a template setting.
    engine::TemplateRef ref;
    ref.file = t;
    EXPECT_EQ(engine::Instantiate(ref)->name, "Key(Clone)");
}

TEST_F(SceneFileTest, InstantiateNestsInsideAnotherComponentsAwake) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "F", "components": [
        {"type": "Test.Scene.Factory", "settings": {"product": {"template": "templates/Key.json"}}}]}]})"));
    EXPECT_THAT(Events(), ElementsAre("Factory.Awake.begin", "Key(Clone).Awake target=Label label=null",
                                      "Factory.Awake.end"));
    auto* f = h.Find("F")->GetComponent<Factory>();
    ASSERT_TRUE(f->made);
    // The made object is found under F because Factory passes its own object as the parent.
    EXPECT_EQ(h.Find("F/Key(Clone)"), f->made);
    EXPECT_EQ(h.world().FindObjectsOfType<Linker>().size(), 1u);
    EXPECT_EQ(h.world().FindObjectOfType<Factory>(), f);
}

TEST_F(SceneFileTest, CopyingALiveObjectMapsInsideReferencesAndKeepsOutsideOnes) {
    auto* outside = h.Create("Outside");
    auto* outsideLabel = outside->AddComponent<Label>();
    outsideLabel->text = "out";
    auto* orig = h.Create("Orig");
    orig->transform().localPosition = {4, 5, 0};
    auto* inner = h.Create("Inner", orig);
    inner->AddComponent<Label>()->text = "in";
    auto* off = h.Create("Off", orig);
    off->SetActive(false);
    auto* link = orig->AddComponent<Linker>();
    // The links cover both cases: inner lies within the copied tree and must be replaced by its
    // copy, while outsideLabel lies beyond it and must be kept as it is.
    link->target = inner;
    link->label = outsideLabel;
    link->count = 5; // set by code, not by any file
    // The first entry is the root of the copied tree itself, which has to map to the new root. The
    // second must still lead to the original outside object.
    link->many = {Ref<SceneObject>(orig), Ref<SceneObject>(outside)};
    link->note = engine::Resources::LoadPath<engine::TextAsset>("resources/Note.txt");
    link->prefs = std::make_shared<PrefsAsset>(); // made by code: no path to load it again by
    // Drops whatever building the original recorded, because the check below expects the copy's
    // Awake and nothing else.
    ClearEvents();

    auto* copy = engine::Instantiate(orig);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "Orig(Clone)");
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->transform().localPosition, engine::Vector3(4, 5, 0));
    auto* cl = copy->GetComponent<Linker>();
    ASSERT_TRUE(cl);
    EXPECT_NE(cl, link);
    EXPECT_EQ(cl->target.get(), copy->Find("Inner"));
    EXPECT_EQ(copy->Find("Inner")->GetComponent<Label>()->text, "in");
    EXPECT_EQ(cl->label.get(), outsideLabel);
    EXPECT_EQ(cl->count, 5);
    ASSERT_EQ(cl->many.size(), 2u);
    EXPECT_EQ(cl->many[0].get(), copy);
    EXPECT_EQ(cl->many[1].get(), outside);
    // Assets are shared and not cloned, so the pointers are equal. This holds for the one made by
    // code as well, which could not have been found again by a path.
    EXPECT_EQ(cl->note, link->note);
    EXPECT_EQ(cl->prefs, link->prefs);
    EXPECT_FALSE(copy->Find("Off")->activeSelf());
    // The copy's Awake already sees the mapped target and the outside label, so references are
    // copied before the lifecycle runs.
    EXPECT_THAT(Events(), ElementsAre("Orig(Clone).Awake target=Inner label=out"));
    // The original is untouched.
    EXPECT_EQ(link->target.get(), inner);
}

TEST_F(SceneFileTest, ProblemsAreReportedForUnknownSettingsUnresolvedIdsAndMissingFiles) {
    // Each mistake in this scene leads to one problem of its own, ten in all, which the exact
    // count below relies on. An added mistake needs its own check and a higher count.
    const char* bad = R"({"objects": [
      {"name": "A", "components": [
        {"type": "Test.Scene.Linker", "settings": {"colour": 3, "target": {"object": "ghost"},
                                                   "note": {"asset": "resources/Missing.txt"},
                                                   "spawn": {"template": "templates/Nope.json"}}},
        {"type": "Test.NoSuchType"}]},
      {"template": "templates/Gone.json", "name": "G"},
      {"name": "B", "components": [{"type": "Test.Scene.Linker", "settings": {"target": {"object": "A"}}}]},
      {"name": "C", "childs": [], "transform": {"positon": [1, 2, 3]},
       "components": [{"type": "Test.Scene.Linker", "setting": {}}]}
    ]})";
    // Parsed and built by hand, because the test needs the BuildResult with its list of problems.
    auto doc = engine::JsonValue::Parse(bad);
    ASSERT_TRUE(doc);
    auto& scene = h.world().CreateScene("Bad");
    engine::BuildResult result;
    // The result is false as soon as there are problems, even though the scene has been partly
    // built by then.
    EXPECT_FALSE(engine::BuildScene(*doc, scene, &result));
    // Looks for a part of a message, so the checks do not depend on the text around it.
    auto has = [&](const std::string& text) {
        for (auto& p : result.problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("has no setting 'colour'"));
    EXPECT_TRUE(has("no object with id 'ghost'"));
    EXPECT_TRUE(has("no object with id 'A'")); // names are not ids
    EXPECT_TRUE(has("asset 'resources/Missing.txt' not found"));
    EXPECT_TRUE(has("template 'templates/Nope.json' not found"));
    EXPECT_TRUE(has("template 'templates/Gone.json' not found"));
    EXPECT_TRUE(has("unknown component type 'Test.NoSuchType'"));
    // Misspelt keys of objects, transforms and components are reported, not silently ignored.
    EXPECT_TRUE(has("unknown key 'childs' in object 'C'"));
    EXPECT_TRUE(has("unknown key 'positon' in transform"));
    EXPECT_TRUE(has("unknown key 'setting' in component"));
    // The exact number shows that no mistake is reported twice and that nothing else is complained
    // about.
    EXPECT_EQ(result.problems.size(), 10u);
    // Problems also go to the log, preceded by the name of the scene being loaded.
    EXPECT_TRUE(engine::Log::Contains("Loading Bad: no object with id 'ghost'", engine::LogLevel::Error));
    // What could be built was built.
    EXPECT_TRUE(scene.FindRoot("A"));
    // G's template is missing, yet an object with that name is still created.
    EXPECT_TRUE(scene.FindRoot("G"));

    // A template that holds itself is cut off and reported, not followed for ever.
    engine::BuildResult loop;
    EXPECT_FALSE(engine::CheckTemplate(engine::Resources::LoadTemplate("templates/Loop.json"), loop));
    ASSERT_FALSE(loop.problems.empty());
    EXPECT_THAT(loop.problems.front(), HasSubstr("nest more than 64 deep"));

    // Content that climbs out of the content folder is refused.
    EXPECT_FALSE(engine::Resources::LoadAsset("../content/resources/Note.txt"));
    // An absolute path is refused as well and yields no template.
    EXPECT_FALSE(engine::Resources::LoadTemplate("/etc/passwd"));

    // The content check builds a template without placing it.
    engine::BuildResult check;
    EXPECT_TRUE(engine::CheckTemplate(engine::Resources::LoadTemplate("templates/Panel.json"), check));
    EXPECT_TRUE(check.problems.empty());
}

TEST_F(SceneFileTest, SceneFilesFromTheContentFolder) {
    ASSERT_TRUE(h.LoadScene("A"));
    EXPECT_TRUE(h.Find("InA"));
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "A");
    // The build index is the position in the build list, counted from 0, so "A" has index 0.
    EXPECT_EQ(engine::SceneManager::ActiveSceneBuildIndex(), 0);
    EXPECT_THAT(engine::SceneManager::BuildList(), ElementsAre("A", "B", "Broken"));
}

} // namespace
