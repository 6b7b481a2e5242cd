#pragma once

#include "engine/core/Type.h"

#include <string>
#include <string_view>

namespace engine {

// Records to and from JSON text through the type registry: fields in declaration order, compact,
// raw UTF-8; missing fields keep their defaults and unknown names are ignored.
struct Json {
    template <class T>
    static std::string ToJson(const T& record) {
        auto* info = TypeRegistry::Get<T>();
        if (!info) return "{}";
        WriteContext ctx;
        return info->Write(&record, ctx).Dump();
    }

    // False (and the record untouched) when the text is not a JSON object.
    template <class T>
    static bool FromJsonOverwrite(std::string_view text, T& record, std::string* error = nullptr) {
        auto* info = TypeRegistry::Get<T>();
        auto doc = JsonValue::Parse(text, error);
        if (!info || !doc || !doc->IsObject()) {
            if (error && doc && !doc->IsObject()) *error = "not a JSON object";
            return false;
        }
        ReadContext ctx;
        info->Read(&record, *doc, ctx);
        return true;
    }

    template <class T>
    static T FromJson(std::string_view text, std::string* error = nullptr) {
        T record{};
        FromJsonOverwrite(text, record, error);
        return record;
    }
};

} // namespace engine
