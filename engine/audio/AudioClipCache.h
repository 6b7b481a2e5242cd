#pragma once

#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

// Decoded clips by file path, so that every source naming the same file shares one decoding.
// Paths are compared after making them absolute and canonical, so "a/../b.ogg" and "b.ogg" meet.
// A failed load is not remembered: a file that appears later is found on the next request.
class AudioClipCache {
public:
    // The cache the engine's loaders share.
    static AudioClipCache& Shared();

    // The cached clip, decoding the file on first use; null (logged) when it cannot be loaded.
    std::shared_ptr<AudioClip> Get(const std::string& path, std::string* error = nullptr);
    bool Contains(const std::string& path) const;
    void Remove(const std::string& path);
    void Clear();
    std::size_t Size() const;

    static std::string Key(const std::string& path);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<AudioClip>> clips_;
};

} // namespace engine
