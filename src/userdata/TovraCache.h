#pragma once

#include "core/MonoSingleton.h"

#include <map>
#include <optional>
#include <string>

namespace Tovra::Framework::Managers {

// A small string-to-string cache of backend answers that may be reused offline, kept in
// "cache.txt" of the app data folder as a plain JSON object of strings.
class TovraCache : public Quarn::Framework::Utils::MonoSingleton<TovraCache> {
public:
    using Dictionary = std::map<std::string, std::string>;

    // Loaded on first use.
    static Dictionary& cacheDiactionary();

    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // Sets the value and writes the file, so an entry outlives a crash as well as a normal exit.
    static void SetString(const std::string& key, const std::string& value);
    // Reads the file again (a missing or unreadable file gives an empty cache).
    static void LoadCache();
    static void SaveCache();
    static std::string FilePath();

    void Init() override;

    static void Register(engine::TypeBuilder<TovraCache>& t);

protected:
    void OnDestroy() override;

private:
    static std::optional<Dictionary>& Held();
};

} // namespace Tovra::Framework::Managers
