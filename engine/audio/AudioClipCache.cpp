#include "engine/audio/AudioClipCache.h"

#include <filesystem>
#include <system_error>

namespace engine {

AudioClipCache& AudioClipCache::Shared() {
    static AudioClipCache cache;
    return cache;
}

std::string AudioClipCache::Key(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec) return std::filesystem::absolute(path, ec).lexically_normal().string();
    return canonical.string();
}

std::shared_ptr<AudioClip> AudioClipCache::Get(const std::string& path, std::string* error) {
    std::string key = Key(path);
    {
        std::lock_guard lock(mutex_);
        auto it = clips_.find(key);
        if (it != clips_.end()) return it->second;
    }
    // Decode outside the lock: a long file must not hold up lookups of clips already loaded.
    auto clip = AudioClip::Load(path, error);
    if (!clip) return nullptr;
    std::lock_guard lock(mutex_);
    auto [it, inserted] = clips_.emplace(key, clip);
    return it->second; // a concurrent load of the same file keeps the first one stored
}

bool AudioClipCache::Contains(const std::string& path) const {
    std::string key = Key(path);
    std::lock_guard lock(mutex_);
    return clips_.count(key) != 0;
}

void AudioClipCache::Remove(const std::string& path) {
    std::string key = Key(path);
    std::lock_guard lock(mutex_);
    clips_.erase(key);
}

void AudioClipCache::Clear() {
    std::lock_guard lock(mutex_);
    clips_.clear();
}

std::size_t AudioClipCache::Size() const {
    std::lock_guard lock(mutex_);
    return clips_.size();
}

} // namespace engine
