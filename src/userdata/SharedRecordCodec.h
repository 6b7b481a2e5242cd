#pragma once

#include "engine/core/Type.h"

#include <memory>

namespace engine {

// A record held by shared pointer (records other code keeps hold of, like a screen's lesson topic)
// reads and writes as the record itself. The pointer is never left null by reading.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<RegisteredRecord<T>>> {
    static JsonValue Write(const std::shared_ptr<T>& v, WriteContext& ctx) {
        if (v) return FieldCodec<T>::Write(*v, ctx);
        T empty{};
        return FieldCodec<T>::Write(empty, ctx);
    }
    static void Read(std::shared_ptr<T>& v, const JsonValue& j, ReadContext& ctx) {
        if (!v) v = std::make_shared<T>();
        FieldCodec<T>::Read(*v, j, ctx);
    }
};

} // namespace engine
