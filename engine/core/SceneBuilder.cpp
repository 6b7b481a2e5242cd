/*
 * Turns JSON documents into live object trees, and live trees back into documents. Scenes and
 * templates are built from their parsed files; a live object is first written out by CopyWriter
 * and then built by the same SceneBuilder, so copying and loading share one path. Build creates
 * objects and queues component settings, ApplySettings reads the queue once the ids are known, and
 * the tree then goes to its scene or to the current world. Problems are gathered along the way,
 * and most of the tree is still built around them.
 */
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <initializer_list>
#include <map>
#include <unordered_map>

namespace engine {
namespace {
void LogProblems(const std::vector<std::string>& problems) {
    for (auto& p : problems)
        Log::Error("Loading " + p);
}
} // namespace

// Builds object trees from scene and template documents in two phases: objects and components
// first, then every setting, so that a reference may point at any object of the same file, before
// or after it. The lifecycle runs only once the whole tree is in place.
class SceneBuilder : public ReadContext {
public:
    // The ids of one document, or of one use of a template. Two uses of the same template get a
    // scope each, so equal ids inside them do not clash. The pointers in ids do not own their
    // objects.
    struct Scope {
        std::string file;
        std::map<std::string, SceneObject*, std::less<>> ids;
        std::vector<Ref<SceneObject>> externals;
        std::vector<std::shared_ptr<Asset>> assets; // of the original, when copying a live object
    };

    std::vector<std::string> problems;

    // Loads what it can: a document with problems still fills the scene, and the return value is
    // then false. The roots are placed in the scene and isLoaded is set before the first
    // activation, so code run by activation meets the complete scene. The roots are activated
    // through Refs because that code may destroy some of them.
    static bool BuildInto(const JsonValue& doc, Scene& scene, BuildResult* result) {
        SceneBuilder b;
        auto* scope = b.NewScope(scene.path.empty() ? scene.name : scene.path);
        std::vector<std::unique_ptr<SceneObject>> roots;
        for (auto& o : doc["objects"].AsArray())
            if (auto built = b.Build(o, scope)) roots.push_back(std::move(built));
        b.ApplySettings();
        LogProblems(b.problems);
        if (result) result->problems = b.problems;
        std::vector<Ref<SceneObject>> refs;
        for (auto& r : roots) {
            r->SetSceneRecursive(&scene);
            refs.emplace_back(r.get());
            scene.roots_.push_back(std::move(r));
        }
        scene.isLoaded = true;
        for (auto& r : refs)
            if (r && r->activeSelf()) r->ActivateTree();
        return b.problems.empty();
    }

    // Depth counts child levels and template levels alike, starting at 0: depth 64 is still built
    // and 65 gives null. A null child is left out of its parent, while a null template root makes
    // this call return null as well.
    std::unique_ptr<SceneObject> Build(const JsonValue& j, Scope* scope, int depth = 0) {
        if (depth > 64) {
            Report(scope, "templates nest more than 64 deep (a template that contains itself?)");
            return nullptr;
        }
        CheckKeys(j,
                  {"id", "name", "tag", "active", "transform", "rect", "components", "children", "template",
                   "overrides"},
                  scope, "object");
        CheckKeys(j["transform"], {"position", "rotation", "scale"}, scope, "transform");
        CheckKeys(j["rect"], {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}, scope,
                  "rect");
        std::unique_ptr<SceneObject> obj;
        if (auto* t = j.Find("template")) {
            auto tmpl = Resources::LoadTemplate(t->AsString());
            if (!tmpl) {
                Report(scope, "template '" + t->AsString() + "' not found");
                // A plain object takes the missing template's place, so its id, components and
                // children are still built and their problems show up in the same pass.
                obj = std::make_unique<SceneObject>(j["name"].IsString() ? j["name"].AsString()
                                                                         : t->AsString());
            } else {
                // The template's content is built completely first, which puts its settings in the
                // queue ahead of the overrides below. ApplySettings walks the queue in order, so
                // an override is read after the template's own settings for the same component.
                Scope* inner = NewScope(tmpl->path);
                obj = Build(tmpl->root, inner, depth + 1);
                if (!obj) return nullptr;
            }
            ApplyObjectFields(*obj, j);
            // Runs before this object's own extra components and children are added, so an
            // override can reach only what the template itself holds.
            for (auto& ov : j["overrides"].AsArray())
                ApplyOverride(*obj, ov, scope);
        } else {
            obj = std::make_unique<SceneObject>(j["name"].IsString() ? j["name"].AsString() : "GameObject");
            ApplyObjectFields(*obj, j);
        }
        // The id goes into the outer scope, so for a template it names this one use of it in the
        // file that contains it. If an id is repeated, the object registered last wins.
        if (auto* id = j.Find("id"); id && id->IsString()) scope->ids[id->AsString()] = obj.get();
        for (auto& c : j["components"].AsArray())
            AddComponent(*obj, c, scope);
        for (auto& child : j["children"].AsArray()) {
            auto built = Build(child, scope, depth + 1);
            if (built) {
                built->parent_ = obj.get();
                obj->children_.push_back(std::move(built));
            }
        }
        return obj;
    }

    // Has to wait until the document's trees are built, since ids are looked up now. Each entry is
    // read under the scope it was queued with, so the same id can mean one object in a template
    // and another in the file that uses it.
    void ApplySettings() {
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            auto& p = pending_[i];
            Component* c = p.component.get();
            if (!c) continue;
            current_ = p.scope;
            // dynamic_cast to void* gives the address of the complete object, which can differ
            // from that of its Component base; Read gets an untyped pointer and could not adjust
            // it.
            c->typeInfo()->Read(dynamic_cast<void*>(c), *p.settings, *this);
        }
        pending_.clear();
        current_ = nullptr;
    }

    Scope* NewScope(std::string file) {
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->file = std::move(file);
        return scopes_.back().get();
    }

    // ---- ReadContext ----
    SceneObject* ResolveObject(const JsonValue& ref) override {
        if (!current_) return nullptr;
        if (auto* ext = ref.Find("external")) {
            // The fallback of -1 becomes the largest size_t and so fails the range check, which
            // gives null without reporting a problem.
            auto i = static_cast<std::size_t>(ext->AsInt(-1));
            return i < current_->externals.size() ? current_->externals[i].get() : nullptr;
        }
        // Takes a bare id or an object such as {"object": "door", "path": "Handle"}. The path is
        // followed below the object the id names, which is how a file points into a template whose
        // own ids live in another scope.
        const JsonValue* id = ref.IsString() ? &ref : ref.Find("object");
        if (!id || !id->IsString()) {
            Problem("a reference needs {\"object\": id}");
            return nullptr;
        }
        auto it = current_->ids.find(id->AsString());
        if (it == current_->ids.end()) {
            Problem("no object with id '" + id->AsString() + "'");
            return nullptr;
        }
        SceneObject* o = it->second;
        if (auto* path = ref.Find("path"); path && path->IsString() && !path->AsString().empty()) {
            o = o->Find(path->AsString());
            if (!o) Problem("no object '" + path->AsString() + "' below '" + id->AsString() + "'");
        }
        return o;
    }

    std::shared_ptr<Asset> ResolveAsset(const std::string& path, std::type_index wanted) override {
        auto a = Resources::LoadAsset(path, wanted);
        if (!a) Problem("asset '" + path + "' not found");
        return a;
    }

    std::shared_ptr<const Template> ResolveTemplate(const std::string& path) override {
        auto t = Resources::LoadTemplate(path);
        if (!t) Problem("template '" + path + "' not found");
        return t;
    }

    std::shared_ptr<Asset> ResolveCopiedAsset(std::size_t index) override {
        // The index is the one CopyWriter::AssetRef stored under "copied". Scopes made for scenes
        // and templates have no assets, so there the answer is null.
        return current_ && index < current_->assets.size() ? current_->assets[index] : nullptr;
    }

    void Problem(const std::string& what) override { Report(current_, what); }

private:
    // The settings pointer leads into the parsed document and owns nothing, so that document has
    // to stay alive until ApplySettings is done. The Ref lets an entry be skipped if its component
    // is gone by then.
    struct Pending {
        Ref<Component> component;
        const JsonValue* settings;
        Scope* scope;
    };

    void Report(Scope* scope, const std::string& what) {
        problems.push_back((scope ? scope->file : std::string("?")) + ": " + what);
    }

    // Serves new objects and the roots of built templates alike, so a name, tag or active key that
    // is absent has to leave the present value alone.
    void ApplyObjectFields(SceneObject& obj, const JsonValue& j) {
        if (auto* n = j.Find("name"); n && n->IsString()) obj.name = n->AsString();
        if (auto* t = j.Find("tag"); t && t->IsString()) obj.tag = t->AsString();
        if (auto* a = j.Find("active"); a && a->IsBool()) obj.activeSelf_ = a->AsBool();
        ReadContext plain;
        if (auto* t = j.Find("transform")) {
            auto& tr = obj.transform();
            FieldCodec<Vector3>::Read(tr.localPosition, (*t)["position"], plain);
            // Rotation passes through a temporary, so it is set only when its key is there.
            // Otherwise a transform that gives just a new position would overwrite the rotation
            // from the template.
            if (auto* r = t->Find("rotation")) {
                Vector3 e;
                FieldCodec<Vector3>::Read(e, *r, plain);
                tr.SetLocalEulerAngles(e);
            }
            FieldCodec<Vector3>::Read(tr.localScale, (*t)["scale"], plain);
        }
        if (auto* r = j.Find("rect")) {
            auto& rt = obj.EnsureRectTransform();
            FieldCodec<Vector2>::Read(rt.anchorMin, (*r)["anchorMin"], plain);
            FieldCodec<Vector2>::Read(rt.anchorMax, (*r)["anchorMax"], plain);
            FieldCodec<Vector2>::Read(rt.pivot, (*r)["pivot"], plain);
            FieldCodec<Vector2>::Read(rt.anchoredPosition, (*r)["anchoredPosition"], plain);
            FieldCodec<Vector2>::Read(rt.sizeDelta, (*r)["sizeDelta"], plain);
        }
    }

    // A misspelt key would otherwise be ignored without a word, and the content check would miss it.
    void CheckKeys(const JsonValue& j, std::initializer_list<std::string_view> known, Scope* scope,
                   const char* what) {
        // Names have to match exactly. A key "colour" on an object named Door in menu.json is
        // reported as: menu.json: unknown key 'colour' in object 'Door'.
        for (auto& member : j.AsObject()) {
            bool found = false;
            for (auto k : known)
                found = found || member.first == k;
            if (!found)
                Report(scope, std::string("unknown key '") + member.first + "' in " + what +
                                  (j["name"].IsString() ? " '" + j["name"].AsString() + "'" : std::string()));
        }
    }

    // An unknown type costs just that component: it is reported and the rest of the object is
    // still built. Settings are queued rather than read because they may refer to objects that do
    // not exist yet.
    void AddComponent(SceneObject& obj, const JsonValue& c, Scope* scope) {
        CheckKeys(c, {"type", "enabled", "settings"}, scope, "component");
        const std::string& typeName = c["type"].AsString();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->createComponent) {
            Report(scope, "unknown component type '" + typeName + "' on '" + obj.name + "'");
            return;
        }
        auto comp = type->createComponent();
        comp->owner_ = &obj;
        if (auto* e = c.Find("enabled"); e && e->IsBool()) comp->enabled_ = e->AsBool();
        if (auto* s = c.Find("settings"); s && s->IsObject())
            pending_.push_back({Ref<Component>(comp.get()), s, scope});
        obj.components_.push_back(std::move(comp));
    }

    // Name and active state change at once, while settings join the queue. They are queued under
    // the scope of the file that holds the override, so ids in them refer to that file and not to
    // the template. An empty or absent path means the template's root.
    void ApplyOverride(SceneObject& root, const JsonValue& ov, Scope* scope) {
        CheckKeys(ov, {"path", "component", "settings", "active", "name"}, scope, "override");
        const std::string& path = ov["path"].AsString();
        SceneObject* target = path.empty() ? &root : root.Find(path);
        if (!target) {
            Report(scope, "override path '" + path + "' not found in '" + root.name + "'");
            return;
        }
        if (auto* a = ov.Find("active"); a && a->IsBool()) target->activeSelf_ = a->AsBool();
        if (auto* n = ov.Find("name"); n && n->IsString()) target->name = n->AsString();
        auto* settings = ov.Find("settings");
        if (!settings) return;
        const std::string& typeName = ov["component"].AsString();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        Component* comp = type ? target->GetComponentByType(type) : nullptr;
        if (!comp) {
            Report(scope, "override: '" + target->name + "' has no component '" + typeName + "'");
            return;
        }
        pending_.push_back({Ref<Component>(comp), settings, scope});
    }

    // Held by pointer so that a Scope keeps its address when the vector grows; the queue and
    // current_ point at these.
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> pending_;
    Scope* current_ = nullptr;
};

namespace {

// Writes a live tree as a document whose references inside the tree use ids and whose references
// outside it are kept as externals, so the copy maps the first onto itself and keeps the second.
class CopyWriter : public WriteContext {
public:
    // The ids have to cover the whole tree before Write starts, since an object missing from them
    // is taken to be outside it. The two lists grow during writing, and a position in them is the
    // number stored in the document.
    std::map<const SceneObject*, std::string> ids;
    std::vector<Ref<SceneObject>> externals;
    std::vector<std::shared_ptr<Asset>> assets;

    // The copy shares the very asset, even one made by code that no path could load again.
    JsonValue AssetRef(const Asset* asset) override {
        JsonValue j = WriteContext::AssetRef(asset);
        if (!asset) return j;
        // An asset that no shared_ptr owns gives nothing to lock, so its reference stays in the
        // form the base class wrote.
        auto shared = std::const_pointer_cast<Asset>(asset->weak_from_this().lock());
        if (!shared) return j;
        if (!j.IsObject()) j = JsonValue::MakeObject();
        j.Set("copied", static_cast<long long>(assets.size()));
        assets.push_back(std::move(shared));
        return j;
    }

    // With #0 to #2 in the tree, a reference to #1 becomes {"object": "#1"}, and the first one
    // leading outside becomes {"external": 0}. Null is not among the ids either, so it takes an
    // external slot and reads back as null.
    JsonValue ObjectRef(const SceneObject* obj) override {
        JsonValue j = JsonValue::MakeObject();
        if (auto it = ids.find(obj); it != ids.end()) {
            j.Set("object", it->second);
        } else {
            j.Set("external", static_cast<long long>(externals.size()));
            externals.emplace_back(const_cast<SceneObject*>(obj));
        }
        return j;
    }

    JsonValue Write(const SceneObject& o) {
        JsonValue j = JsonValue::MakeObject();
        j.Set("id", ids[&o]);
        j.Set("name", o.name);
        j.Set("tag", o.tag);
        j.Set("active", o.activeSelf());
        auto& tr = o.transform();
        JsonValue t = JsonValue::MakeObject();
        // Passing the address of x with a count relies on the vector's floats lying next to each
        // other in memory.
        t.Set("position", WriteFloats(&tr.localPosition.x, 3));
        Vector3 e = tr.localEulerAngles();
        t.Set("rotation", WriteFloats(&e.x, 3));
        t.Set("scale", WriteFloats(&tr.localScale.x, 3));
        j.Set("transform", std::move(t));
        if (auto* rt = const_cast<SceneObject&>(o).rectTransform()) {
            JsonValue r = JsonValue::MakeObject();
            r.Set("anchorMin", WriteFloats(&rt->anchorMin.x, 2));
            r.Set("anchorMax", WriteFloats(&rt->anchorMax.x, 2));
            r.Set("pivot", WriteFloats(&rt->pivot.x, 2));
            r.Set("anchoredPosition", WriteFloats(&rt->anchoredPosition.x, 2));
            r.Set("sizeDelta", WriteFloats(&rt->sizeDelta.x, 2));
            j.Set("rect", std::move(r));
        }
        JsonValue comps = JsonValue::MakeArray();
        for (auto& c : o.components()) {
            // Dead components, and dead children further down, may still be in the lists; the copy
            // leaves them out.
            if (!c->IsAlive()) continue;
            auto* info = c->typeInfo();
            if (!info || !info->createComponent) {
                Log::Error("Instantiate: component " + c->TypeName() + " on '" + o.name +
                           "' cannot be copied.");
                continue;
            }
            JsonValue cj = JsonValue::MakeObject();
            cj.Set("type", info->fullName);
            cj.Set("enabled", c->enabled());
            cj.Set("settings", info->Write(dynamic_cast<const void*>(c.get()), *this));
            comps.Push(std::move(cj));
        }
        j.Set("components", std::move(comps));
        JsonValue children = JsonValue::MakeArray();
        for (auto& ch : o.children())
            if (ch->IsAlive()) children.Push(Write(*ch));
        j.Set("children", std::move(children));
        return j;
    }
};

// Gives the finished tree to the current world. Without a world the tree is destroyed here,
// because obj still owns it.
SceneObject* Land(std::unique_ptr<SceneObject> obj, SceneObject* parent) {
    auto* w = World::Current();
    if (!w || !obj) return nullptr;
    return w->Attach(std::move(obj), parent);
}

} // namespace

// A file reference wins over a live one if both are set.
JsonValue FieldCodec<TemplateRef>::Write(const TemplateRef& v, WriteContext& ctx) {
    if (v.file) {
        JsonValue j = JsonValue::MakeObject();
        j.Set("template", v.file->path);
        return j;
    }
    if (auto* o = v.live.get()) return ctx.ObjectRef(o);
    return {};
}

// Clears the old value first, so null or a failed lookup leaves the reference empty. A bare string
// is a template path here, whereas ResolveObject takes a bare string as an object id.
void FieldCodec<TemplateRef>::Read(TemplateRef& v, const JsonValue& j, ReadContext& ctx) {
    v = TemplateRef{};
    if (j.IsNull()) return;
    if (auto* t = j.Find("template"); t && t->IsString()) {
        v.file = ctx.ResolveTemplate(t->AsString());
        return;
    }
    if (j.IsString()) {
        v.file = ctx.ResolveTemplate(j.AsString());
        return;
    }
    v.live = Ref<SceneObject>(ctx.ResolveObject(j));
}

// Copies by writing the original out and building that document, so the copy takes the object's
// present state. The order matters: ids are numbered #0, #1 and so on before Write needs them, and
// the externals and assets go to the scope after Write has filled them. The document stays in a
// local because the queued settings point into it.
SceneObject* Instantiate(const SceneObject* original, SceneObject* parent) {
    if (!original || !original->IsAlive()) return nullptr;
    CopyWriter writer;
    int next = 0;
    original->ForEachInTree([&](SceneObject* o) {
        writer.ids[o] = "#" + std::to_string(next++);
        return true;
    });
    JsonValue doc = writer.Write(*original);
    SceneBuilder b;
    auto* scope = b.NewScope("copy of " + original->name);
    scope->externals = writer.externals;
    scope->assets = writer.assets;
    auto obj = b.Build(doc, scope);
    b.ApplySettings();
    LogProblems(b.problems);
    if (!obj) return nullptr;
    obj->name = original->name + "(Clone)";
    return Land(std::move(obj), parent);
}

// Settings are read before the tree lands, so it enters the world with its references in place. A
// root named Gun arrives as Gun(Clone).
SceneObject* Instantiate(const std::shared_ptr<const Template>& t, SceneObject* parent) {
    if (!t) return nullptr;
    SceneBuilder b;
    auto obj = b.Build(t->root, b.NewScope(t->path));
    b.ApplySettings();
    LogProblems(b.problems);
    if (!obj) return nullptr;
    obj->name += "(Clone)";
    return Land(std::move(obj), parent);
}

// An empty reference ends up in the live overload with a null pointer and gives null.
SceneObject* Instantiate(const TemplateRef& t, SceneObject* parent) {
    if (t.file) return Instantiate(t.file, parent);
    return Instantiate(t.live.get(), parent);
}

bool BuildScene(const JsonValue& doc, Scene& scene, BuildResult* result) {
    return SceneBuilder::BuildInto(doc, scene, result);
}

// A dry run: the tree is built and its settings are read, then it is destroyed on return without
// entering a world. Problems are appended, so one result can gather those of several templates,
// while the return value speaks for this one alone. The template must not be null.
bool CheckTemplate(const std::shared_ptr<const Template>& t, BuildResult& result) {
    SceneBuilder b;
    auto obj = b.Build(t->root, b.NewScope(t->path));
    b.ApplySettings();
    result.problems.insert(result.problems.end(), b.problems.begin(), b.problems.end());
    return b.problems.empty();
}

} // namespace engine
