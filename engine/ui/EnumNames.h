/*
 * Lets a scene give an enumeration setting as a number or a name. The macro specialises FieldCodec
 * for one enumeration and keeps its table of names, which its Read passes to ReadNamedEnum. Use
 * the macro inside namespace engine, before anything needs that enumeration's codec.
 */
#pragma once

#include "engine/core/Type.h"

#include <string>
#include <utility>

namespace engine::detail {

// Reads an enumeration setting written as its number or as its name ("MiddleCenter").
template <class E, std::size_t N>
void ReadNamedEnum(E& v, const JsonValue& j, ReadContext& ctx,
                   const std::pair<const char*, int> (&names)[N]) {
    if (j.IsNumber()) {
        v = static_cast<E>(j.AsInt());
    } else if (j.IsString()) {
        // Names must match exactly, case included: for a fit mode "MinSize" gives 1, while
        // "minsize" matches nothing.
        for (auto& [name, value] : names)
            if (j.AsString() == name) {
                v = static_cast<E>(value);
                return;
            }
        // An unknown name is reported and v keeps the value it had, so a default set beforehand
        // survives.
        ctx.Problem("'" + j.AsString() + "' names no value of this setting");
    }
}

} // namespace engine::detail

// Lets scenes name the values of an enumeration setting; they are written back as numbers.
#define TOVRA_UI_ENUM_NAMES(E, ...)                                                                          \
    template <>                                                                                              \
    struct FieldCodec<E> {                                                                                   \
        static constexpr std::pair<const char*, int> names[] = {__VA_ARGS__};                                \
        static JsonValue Write(const E& v, WriteContext&) { return JsonValue(static_cast<long long>(v)); }   \
        static void Read(E& v, const JsonValue& j, ReadContext& ctx) {                                       \
            detail::ReadNamedEnum(v, j, ctx, names);                                                         \
        }                                                                                                    \
    }
