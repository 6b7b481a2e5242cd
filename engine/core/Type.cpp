/*
 * Keeps the table of registered types and uses it to read, write and message objects known only by
 * a void pointer. Declare creates an entry, which registration then fills with fields, messages
 * and a base link. The walks over a type's chain follow Base() and convert the object pointer with
 * toBase at each step, because the stored callbacks cast it straight to the type that registered
 * them. Read and Write build on ForEachField and leave the values to each field's codec.
 */
#include "engine/core/Type.h"

#include "engine/core/Asset.h"
#include "engine/core/Log.h"

#include <cstdlib>
#include <cxxabi.h>
#include <unordered_map>

namespace engine {
namespace {

struct RegistryState {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::vector<TypeInfo*> ordered;
};

RegistryState& Registry() {
    // Created on first use, since types register from static initialisers in no fixed order across
    // files. It is never deleted, so entries stay valid while other statics are destroyed at exit.
    static RegistryState* state = new RegistryState();
    return *state;
}

} // namespace

std::string DottedTypeName(const std::type_info& type) {
    if (auto* info = TypeRegistry::Get(type)) return info->fullName;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle returns malloc memory, so it is released with free once name holds a copy;
    // free accepts null too.
    std::free(demangled);
    std::string dotted;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

JsonValue WriteContext::AssetRef(const Asset* asset) {
    if (!asset || asset->path.empty()) return {};
    JsonValue j = JsonValue::MakeObject();
    j.Set("asset", asset->path);
    return j;
}

TypeInfo& TypeRegistry::Declare(std::type_index type, std::string fullName) {
    auto& r = Registry();
    auto& slot = r.byType[type];
    // A repeat keeps the first entry, with its original name, and hands that back.
    if (slot) {
        Log::Error("Type registered twice: " + fullName);
        return *slot;
    }
    slot = std::make_unique<TypeInfo>();
    slot->type = type;
    auto dot = fullName.rfind('.');
    // Taken before fullName is moved from on the next line. "Test.Singletons.Counter" gives
    // "Counter"; a name without dots is used whole.
    slot->simpleName = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    slot->fullName = std::move(fullName);
    // The raw pointer survives rehashing of byType, because the map holds the TypeInfo through a
    // unique_ptr.
    r.ordered.push_back(slot.get());
    return *slot;
}

const TypeInfo* TypeRegistry::Get(std::type_index type) {
    auto& r = Registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const TypeInfo* bySimple = nullptr;
    int simpleMatches = 0;
    for (auto* t : Registry().ordered) {
        if (t->fullName == name) return t;
        // The search goes on after a simple match, since a later entry may match by full name,
        // which wins, or share the simple name, which makes the result null.
        if (t->simpleName == name) {
            bySimple = t;
            ++simpleMatches;
        }
    }
    return simpleMatches == 1 ? bySimple : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    auto& o = Registry().ordered;
    return {o.begin(), o.end()};
}

const TypeInfo* TypeInfo::Base() const {
    // void marks a type with no declared base. A base that was never registered also gives null,
    // so chain walks end there.
    if (baseType == typeid(void)) return nullptr;
    return TypeRegistry::Get(baseType);
}

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (auto* t = this; t; t = t->Base())
        if (t == other) return true;
    return false;
}

void TypeInfo::ForEachField(void* obj, const std::function<void(const FieldInfo&, void*)>& fn) const {
    // Base first: walk down to the root collecting the adjusted pointers.
    std::vector<std::pair<const TypeInfo*, void*>> chain;
    // obj is converted level by level because a base may sit at a different address inside the
    // object, for example under multiple inheritance.
    for (const TypeInfo* t = this; t; t = t->Base()) {
        chain.emplace_back(t, obj);
        if (!t->Base()) break;
        obj = t->toBase ? t->toBase(obj) : obj;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : it->first->fields)
            fn(f, it->second);
}

void TypeInfo::ForEachField(const void* obj,
                            const std::function<void(const FieldInfo&, const void*)>& fn) const {
    ForEachField(const_cast<void*>(obj), [&](const FieldInfo& f, void* p) { fn(f, p); });
}

// Searches from this type towards the root, so a name declared twice resolves to the most derived
// field.
const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        for (auto& f : t->fields)
            if (f.name == name) return &f;
    return nullptr;
}

bool TypeInfo::CallMessage(void* obj, std::string_view name, const MessageArg& arg) const {
    for (const TypeInfo* t = this; t; t = t->Base()) {
        auto it = t->messages.find(name);
        // Stops at the first handler found; a base's handler of the same name is not called as
        // well.
        if (it != t->messages.end()) {
            it->second.call(obj, arg);
            return true;
        }
        if (!t->Base()) break;
        obj = t->toBase ? t->toBase(obj) : obj;
    }
    return false;
}

bool TypeInfo::HasMessage(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->Base())
        if (t->messages.find(name) != t->messages.end()) return true;
    return false;
}

JsonValue TypeInfo::Write(const void* obj, WriteContext& ctx) const {
    // Runs before any field is read, so the hook can bring the fields up to date. It may change
    // the object despite the const pointer.
    if (beforeSerialize) beforeSerialize(const_cast<void*>(obj));
    JsonValue out = JsonValue::MakeObject();
    auto& members = out.MutObject();
    ForEachField(obj,
                 [&](const FieldInfo& f, const void* p) { members.emplace_back(f.name, f.write(p, ctx)); });
    return out;
}

void TypeInfo::Read(void* obj, const JsonValue& settings, ReadContext& ctx) const {
    for (auto& member : settings.AsObject()) {
        // Named references, not a structured binding: clang 14 cannot capture bindings in lambdas.
        const std::string& name = member.first;
        const JsonValue& value = member.second;
        bool found = false;
        ForEachField(obj, [&](const FieldInfo& f, void* p) {
            // ForEachField cannot be stopped early, so the flag limits the value to the first
            // match, which is the one nearest the root.
            if (!found && f.name == name) {
                f.read(p, value, ctx);
                found = true;
            }
        });
        if (!found) ctx.Problem("'" + fullName + "' has no setting '" + name + "'");
    }
    // Runs last, when all given settings are in place, so the hook can rebuild what depends on
    // several of them.
    if (afterDeserialize) afterDeserialize(obj);
}

JsonValue WriteFloats(const float* v, int n) {
    JsonValue a = JsonValue::MakeArray();
    for (int i = 0; i < n; ++i)
        a.Push(JsonValue(v[i]));
    return a;
}

// v must point to n floats in a row, and names to n keys. Entries that are missing or not numbers
// keep their value: [1, 2] read into a Vector3 sets x and y and leaves z.
void ReadFloats(float* v, int n, const JsonValue& j, const char* const* names) {
    if (j.IsArray()) {
        auto& a = j.AsArray();
        for (int i = 0; i < n && i < static_cast<int>(a.size()); ++i)
            if (a[i].IsNumber()) v[i] = static_cast<float>(a[i].AsDouble());
    } else if (j.IsObject()) {
        for (int i = 0; i < n; ++i)
            if (auto* e = j.Find(names[i]); e && e->IsNumber()) v[i] = static_cast<float>(e->AsDouble());
    }
}

void FieldCodec<Color>::Read(Color& v, const JsonValue& j, ReadContext&) {
    static const char* const names[] = {"r", "g", "b", "a"};
    // "#rrggbb" or "#rrggbbaa" as authors write colours.
    if (j.IsString() && !j.AsString().empty() && j.AsString()[0] == '#') {
        auto& s = j.AsString();
        auto hex = [&](std::size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
        try {
            // The length includes the '#'. "#ff8000" gives 1, 128/255 (about 0.5), 0 and an alpha
            // of 1; other lengths leave v as it was.
            if (s.size() == 7 || s.size() == 9) {
                v = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            }
        } catch (const std::exception&) {
        }
        return;
    }
    ReadFloats(&v.r, 4, j, names);
}

} // namespace engine
