#pragma once

#include "engine/core/JsonValue.h"
#include "engine/core/Object.h"
#include "engine/core/Type.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class Scene;

// An object tree authored in a file under content/templates (or a resource), instantiated at run
// time.
class Template {
public:
    std::string path;
    JsonValue root;
};

// A template as a setting: {"template": "templates/Key.json"}, or a live object to copy:
// {"object": id}.
struct TemplateRef {
    std::shared_ptr<const Template> file;
    Ref<SceneObject> live;
    explicit operator bool() const { return file || live; }
};

template <>
struct FieldCodec<TemplateRef> {
    static JsonValue Write(const TemplateRef& v, WriteContext& ctx);
    static void Read(TemplateRef& v, const JsonValue& j, ReadContext& ctx);
};

// Copies: named like the original followed by "(Clone)"; references that pointed inside the
// original point into the copy. The copy's lifecycle runs at once when it lands in an active parent.
SceneObject* Instantiate(const SceneObject* original, SceneObject* parent = nullptr);
SceneObject* Instantiate(const TemplateRef& t, SceneObject* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<const Template>& t, SceneObject* parent = nullptr);

struct BuildResult {
    std::vector<std::string> problems; // unresolved references, missing assets, unknown settings
};

// Builds the objects of a scene document into the scene and runs their lifecycle.
bool BuildScene(const JsonValue& doc, Scene& scene, BuildResult* result = nullptr);
// Builds a template without adding it anywhere (the content check); problems are collected.
bool CheckTemplate(const std::shared_ptr<const Template>& t, BuildResult& result);

} // namespace engine
