#include "userdata/TovraCache.h"

#include "userdata/UserDataHooks.h"

#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Log.h"

namespace Tovra::Framework::Managers {

TOVRA_REGISTER_TYPE(TovraCache, "Tovra.Framework.Managers.TovraCache");

void TovraCache::Register(engine::TypeBuilder<TovraCache>& t) {
    t.Base<engine::Component>();
}

// An empty optional means not loaded yet, which differs from a loaded cache without entries.
std::optional<TovraCache::Dictionary>& TovraCache::Held() {
    static std::optional<Dictionary> held;
    return held;
}

std::string TovraCache::FilePath() {
    return engine::AppData::Path() + "/cache.txt";
}

TovraCache::Dictionary& TovraCache::cacheDiactionary() {
    if (!Held()) LoadCache();
    return *Held();
}

std::string TovraCache::GetString(const std::string& key, const std::string& defaultValue) {
    auto& d = cacheDiactionary();
    // A miss leaves the map unchanged, where operator[] would add an empty entry for the next save
    // to write.
    auto it = d.find(key);
    return it == d.end() ? defaultValue : it->second;
}

void TovraCache::SetString(const std::string& key, const std::string& value) {
    cacheDiactionary()[key] = value;
    SaveCache();
}

void TovraCache::LoadCache() {
    auto& held = Held();
    held.emplace();
    std::string path = FilePath();
    bool debug = UserDataHooks::Debug();
    if (!engine::Files::Exists(path)) {
        if (debug) engine::Log::Info("No cache found, creating a new one.");
        return;
    }
    auto text = engine::Files::Read(path);
    std::string error = "The cache file cannot be opened.";
    auto doc = text ? engine::JsonValue::Parse(*text, &error) : std::nullopt;
    if (!doc || !doc->IsObject()) {
        if (doc) error = "The cache file holds no JSON object.";
        if (debug) engine::Log::Info(error);
        // The next save would replace it: kept aside, it can still be looked at.
        if (text) {
            std::string aside = engine::Files::KeepAside(path);
            if (!aside.empty()) engine::Log::Warning("The unreadable cache file is kept as " + aside + ".");
        }
        return;
    }
    for (auto& [k, v] : doc->AsObject())
        if (v.IsString()) (*held)[k] = v.AsString();
    if (debug) engine::Log::Info("Cache found!");
}

void TovraCache::SaveCache() {
    auto& held = Held();
    if (!held) return;
    engine::JsonValue doc = engine::JsonValue::MakeObject();
    for (auto& [k, v] : *held)
        doc.MutObject().emplace_back(k, engine::JsonValue(v));
    engine::Files::WriteAtomicInBackground(FilePath(), doc.Dump(), "The cache file");
}

void TovraCache::Init() {
    LoadCache();
}

void TovraCache::OnDestroy() {
    SaveCache();
    MonoSingleton<TovraCache>::OnDestroy();
}

} // namespace Tovra::Framework::Managers
