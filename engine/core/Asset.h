#pragma once

#include "engine/core/Type.h"

#include <memory>
#include <string>
#include <typeindex>

namespace engine {

// Something loaded from the content by path: data assets, texts, pictures, sounds. Shared by
// everything that refers to it.
class Asset : public std::enable_shared_from_this<Asset> {
public:
    virtual ~Asset() = default;
    std::string name; // file name without extension
    std::string path; // relative to the content folder, as scene files refer to it
};

class TextAsset : public Asset {
public:
    std::string text;
};

// An asset as a setting: {"asset": "resources/TovraSettings.json"}.
template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static JsonValue Write(const std::shared_ptr<A>& v, WriteContext& ctx) { return ctx.AssetRef(v.get()); }
    static void Read(std::shared_ptr<A>& v, const JsonValue& j, ReadContext& ctx) {
        if (j.IsNull()) {
            v.reset();
            return;
        }
        // A copy of a live object shares the original's assets, made by code or loaded.
        if (auto* copied = j.Find("copied"); copied && copied->IsInt()) {
            if (auto shared = ctx.ResolveCopiedAsset(static_cast<std::size_t>(copied->AsInt()))) {
                v = std::dynamic_pointer_cast<A>(shared);
                return;
            }
        }
        const JsonValue* path = j.IsString() ? &j : j.Find("asset");
        if (!path || !path->IsString()) {
            ctx.Problem("an asset reference needs {\"asset\": path}");
            return;
        }
        auto loaded = ctx.ResolveAsset(path->AsString(), typeid(A));
        v = std::dynamic_pointer_cast<A>(loaded);
        if (loaded && !v) ctx.Problem("asset '" + path->AsString() + "' is not of the expected kind");
    }
};

} // namespace engine
