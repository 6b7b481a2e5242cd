#pragma once

#include "engine/core/Asset.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

namespace engine {

class Template;

// The content folder: scenes, templates, resources, pictures, sounds.
struct Content {
    static const std::string& Root();
    static void SetRoot(const std::string& dir);
    static std::string PathOf(const std::string& relative);
};

// Assets by path (relative to the content folder, as scene files name them) and by resource name
// (a file under content/resources, any extension). Loaded once and shared.
class Resources {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& fullPath, std::type_index wanted)>;

    static std::shared_ptr<Asset> LoadAsset(const std::string& path, std::type_index wanted = typeid(Asset));
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        auto path = FindResource(name);
        return path ? std::dynamic_pointer_cast<T>(LoadAsset(*path, typeid(T))) : nullptr;
    }
    template <class T>
    static std::shared_ptr<T> LoadPath(const std::string& path) {
        return std::dynamic_pointer_cast<T>(LoadAsset(path, typeid(T)));
    }
    // A template by path ("templates/HUD.json") or by resource name ("HUD").
    static std::shared_ptr<const Template> LoadTemplate(const std::string& pathOrName);
    // The content-relative path of the resource with this name, if there is one.
    static std::optional<std::string> FindResource(const std::string& name);
    // Loaders by file extension ("png", "ogg"); "json" and "txt" are built in.
    static void RegisterLoader(const std::string& extension, Loader loader);
    static void ClearCache();
};

} // namespace engine
