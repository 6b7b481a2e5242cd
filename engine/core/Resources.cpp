/*
 * Finds content files by relative path, turns them into assets or templates and caches the
 * results. LoadAsset picks a registered loader, the JSON reader or plain text; LoadTemplate parses
 * an object document and falls back to FindResource for bare names. JSON assets are filled through
 * AssetReader, which calls back into Resources for the files they refer to, so loads can nest.
 * SetRoot and ClearCache empty both caches, while pointers already handed out stay valid.
 */
#include "engine/core/Resources.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace engine {
namespace fs = std::filesystem;
namespace {

struct State {
    // Recursive because a nested load locks it again on the same thread.
    std::recursive_mutex mutex;
    std::string root;
    std::map<std::string, std::shared_ptr<Asset>> assets;
    std::map<std::string, std::shared_ptr<const Template>> templates;
    std::map<std::string, Resources::Loader> loaders;
};

// Allocated once and not freed, so it remains usable while static destructors run.
State& S() {
    static State* s = new State();
    return *s;
}

// Lower case and without the dot: "x/Y.PNG" gives "png". A dot before the last slash belongs to a
// folder name, so "a.b/c" has no extension.
std::string Extension(const std::string& path) {
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = path.substr(dot + 1);
    for (auto& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

std::string Stem(const std::string& path) {
    return fs::path(path).stem().string();
}

// Paths in content never climb out of the content folder.
bool SafeRelative(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    // Compares whole path parts, so "a..b" passes while "a/../b" is refused.
    for (auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

// Resolves the references met while reading one file and puts that file's name in front of each
// problem, so the log tells which file holds the bad reference.
class AssetReader : public ReadContext {
public:
    explicit AssetReader(std::string file) : file_(std::move(file)) {}
    std::shared_ptr<Asset> ResolveAsset(const std::string& path, std::type_index wanted) override {
        auto a = Resources::LoadAsset(path, wanted);
        // A missing reference is logged and read as null; it does not abort the asset that holds
        // it.
        if (!a) Problem("asset '" + path + "' not found");
        return a;
    }
    std::shared_ptr<const Template> ResolveTemplate(const std::string& path) override {
        return Resources::LoadTemplate(path);
    }
    void Problem(const std::string& what) override { Log::Error("Loading " + file_ + ": " + what); }

private:
    std::string file_;
};

std::shared_ptr<Asset> LoadJsonAsset(const std::string& rel, const JsonValue& doc) {
    const std::string& typeName = doc["type"].AsString();
    // A registered type without a createAsset function is refused too, since it cannot be made
    // from a file.
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->createAsset) {
        Log::Error("Loading " + rel + ": unknown asset type '" + typeName + "'");
        return nullptr;
    }
    auto asset = type->createAsset();
    asset->path = rel;
    asset->name = Stem(rel);
    AssetReader reader(rel);
    // Read works on untyped memory, so it is given the address of the most derived object, not
    // that of the Asset base.
    type->Read(dynamic_cast<void*>(asset.get()), doc["settings"], reader);
    return asset;
}

} // namespace

// The default folder is filled in on first use, if SetRoot has not named one.
const std::string& Content::Root() {
    auto& s = S();
    if (s.root.empty()) s.root = std::string(TOVRA_SOURCE_DIR) + "/content";
    return s.root;
}

void Content::SetRoot(const std::string& dir) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.root = dir;
    // PathOf adds its own slash, so trailing ones are trimmed; the size test keeps a lone "/"
    // intact.
    while (s.root.size() > 1 && s.root.back() == '/')
        s.root.pop_back();
    // Cache keys do not include the root, so entries kept here would return files from the
    // previous folder.
    s.assets.clear();
    s.templates.clear();
}

std::string Content::PathOf(const std::string& relative) {
    return Root() + "/" + relative;
}

// The extension must be in the form Extension returns, lower case with no dot, or it will not
// match. A registered loader wins over the built-in handling, even for "json". Assets already
// cached are not reloaded.
void Resources::RegisterLoader(const std::string& extension, Loader loader) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // An empty loader gives the extension back to the built-in ones.
    if (!loader)
        s.loaders.erase(extension);
    else
        s.loaders[extension] = std::move(loader);
}

void Resources::ClearCache() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.assets.clear();
    s.templates.clear();
}

// Tries the exact file first, then looks in that same folder, not below it, for a file whose stem
// matches: "icons/star" can find "resources/icons/star.png". If several share the stem, the first
// one listed wins.
std::optional<std::string> Resources::FindResource(const std::string& name) {
    if (!SafeRelative(name)) return std::nullopt;
    std::string dir = Content::PathOf("resources");
    fs::path base = fs::path(dir) / name;
    // With an error code a missing folder simply ends the search, where the plain overloads would
    // throw.
    std::error_code ec;
    if (fs::is_regular_file(base, ec)) return "resources/" + name;
    fs::path folder = base.parent_path();
    std::string stem = base.filename().string();
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().stem() == stem) {
            // Made relative to the content root so the result can be passed straight to LoadAsset.
            auto rel = fs::relative(it->path(), Content::Root(), ec).string();
            return rel;
        }
    }
    return std::nullopt;
}

// The wanted type reaches only registered loaders; the built-in branches decide by extension and
// content.
std::shared_ptr<Asset> Resources::LoadAsset(const std::string& path, std::type_index wanted) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (auto it = s.assets.find(path); it != s.assets.end()) return it->second;
    if (!SafeRelative(path)) return nullptr;
    std::string full = Content::PathOf(path);
    if (!Files::Exists(full)) return nullptr;
    std::string ext = Extension(path);
    std::shared_ptr<Asset> asset;
    if (auto it = s.loaders.find(ext); it != s.loaders.end()) {
        asset = it->second(full, wanted);
    } else if (ext == "json") {
        auto text = Files::Read(full);
        std::string error;
        auto doc = text ? JsonValue::Parse(*text, &error, true) : std::nullopt;
        if (!doc) {
            Log::Error("Loading " + path + ": " + error);
            return nullptr;
        }
        // Only a document with a type and settings but no components is built as a typed asset.
        // Other JSON is kept as its raw text, comments included.
        if (doc->Has("type") && doc->Has("settings") && !doc->Has("components"))
            asset = LoadJsonAsset(path, *doc);
        else {
            auto t = std::make_shared<TextAsset>();
            t->text = *text;
            asset = t;
        }
    } else {
        // Anything else reads as text (".txt" lists, ".csv" data).
        auto text = Files::Read(full);
        if (!text) return nullptr;
        auto t = std::make_shared<TextAsset>();
        t->text = std::move(*text);
        asset = t;
    }
    if (!asset) return nullptr;
    // Loaders may leave path and name empty; what they did set is kept.
    if (asset->path.empty()) asset->path = path;
    if (asset->name.empty()) asset->name = Stem(path);
    // Only successes are cached, so a file that appears later is found on the next request.
    s.assets[path] = asset;
    return asset;
}

// The cache key is the name as requested, so "door" and "door.json" get separate entries even when
// both lead to one file.
std::shared_ptr<const Template> Resources::LoadTemplate(const std::string& pathOrName) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (auto it = s.templates.find(pathOrName); it != s.templates.end()) return it->second;
    std::string rel = pathOrName;
    if (!SafeRelative(rel)) return nullptr;
    // An exact match wins; ".json" is added only when the bare path does not exist, and the
    // resources folder is searched last.
    if (!Files::Exists(Content::PathOf(rel)) && Files::Exists(Content::PathOf(rel + ".json"))) rel += ".json";
    if (!Files::Exists(Content::PathOf(rel))) {
        auto found = FindResource(pathOrName);
        // An unknown name returns null silently, while a file that exists but does not hold a JSON
        // object is logged.
        if (!found) return nullptr;
        rel = *found;
    }
    auto text = Files::Read(Content::PathOf(rel));
    std::string error;
    auto doc = text ? JsonValue::Parse(*text, &error, true) : std::nullopt;
    if (!doc || !doc->IsObject()) {
        Log::Error("Loading template " + rel + ": " + (doc ? "not an object" : error));
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->path = rel;
    t->root = std::move(*doc);
    s.templates[pathOrName] = t;
    return t;
}

} // namespace engine
