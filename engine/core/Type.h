#pragma once

#include "engine/core/JsonValue.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace engine {

class SceneObject;
class Component;
class Asset;
class TypeInfo;
class Template;

// Where a setting's value comes from or goes to: scene files, templates and copies of live objects
// resolve references through these; plain records use the defaults (no objects, no assets).
class ReadContext {
public:
    virtual ~ReadContext() = default;
    virtual SceneObject* ResolveObject(const JsonValue& /*ref*/) { return nullptr; }
    virtual std::shared_ptr<Asset> ResolveAsset(const std::string& /*path*/, std::type_index /*wanted*/) {
        return nullptr;
    }
    virtual std::shared_ptr<const Template> ResolveTemplate(const std::string& /*path*/) { return nullptr; }
    // An asset of the original, when copying a live object.
    virtual std::shared_ptr<Asset> ResolveCopiedAsset(std::size_t /*index*/) { return nullptr; }
    virtual void Problem(const std::string& /*what*/) {}
};

class WriteContext {
public:
    virtual ~WriteContext() = default;
    virtual JsonValue ObjectRef(const SceneObject* /*obj*/) { return {}; }
    virtual JsonValue AssetRef(const Asset* asset);
};

struct FieldInfo {
    std::string name;
    std::function<JsonValue(const void* obj, WriteContext&)> write;
    std::function<void(void* obj, const JsonValue&, ReadContext&)> read;
};

// The argument of a named message that carries one (the pointer event data of "OnDrop").
struct MessageArg {
    const std::type_info* type = nullptr;
    const void* value = nullptr;
    template <class A>
    static MessageArg Of(const A& a) {
        return {&typeid(A), &a};
    }
};

struct MessageInfo {
    std::function<void(void* obj, const MessageArg&)> call;
};

class TypeInfo {
public:
    std::string fullName;   // with dots, as the system writes it in log texts
    std::string simpleName; // the last part of the full name
    std::type_index type = typeid(void);
    std::type_index baseType = typeid(void);
    // Converts a pointer to this type into a pointer to its base.
    std::function<void*(void*)> toBase;
    std::function<std::unique_ptr<Component>()> createComponent;
    std::function<std::shared_ptr<Asset>()> createAsset;
    std::function<void(void*)> beforeSerialize;
    std::function<void(void*)> afterDeserialize;
    std::vector<FieldInfo> fields; // declaration order, this type's own
    std::map<std::string, MessageInfo, std::less<>> messages;

    const TypeInfo* Base() const;
    bool IsA(const TypeInfo* other) const;
    // Settings of the whole chain, base first; each with the pointer adjusted to its level.
    void ForEachField(void* obj, const std::function<void(const FieldInfo&, void*)>& fn) const;
    void ForEachField(const void* obj, const std::function<void(const FieldInfo&, const void*)>& fn) const;
    const FieldInfo* FindField(std::string_view name) const;
    // Finds the message along the chain, most derived first, and calls it. False when absent.
    bool CallMessage(void* obj, std::string_view name, const MessageArg& arg) const;
    bool HasMessage(std::string_view name) const;

    JsonValue Write(const void* obj, WriteContext& ctx) const;
    // Unknown names are reported through the context and otherwise ignored; absent ones keep their
    // current values.
    void Read(void* obj, const JsonValue& settings, ReadContext& ctx) const;
};

// The full name of a type as the system writes it: the registered name, or else the C++ name
// with its scopes joined by dots (Test::Singletons::Counter reads Test.Singletons.Counter).
std::string DottedTypeName(const std::type_info& type);

class TypeRegistry {
public:
    static TypeInfo& Declare(std::type_index type, std::string fullName);
    static const TypeInfo* Get(std::type_index type);
    template <class T>
    static const TypeInfo* Get() {
        return Get(typeid(T));
    }
    // By full name, or by simple name when it is unique.
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
};

// ---- value codecs: how one setting's type reads from and writes to JSON ----

template <class T, class Enable = void>
struct FieldCodec; // a setting of a type with no codec is a compile error

template <>
struct FieldCodec<bool> {
    static JsonValue Write(const bool& v, WriteContext&) { return JsonValue(v); }
    static void Read(bool& v, const JsonValue& j, ReadContext&) {
        if (j.IsBool() || j.IsNumber()) v = j.AsBool();
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static JsonValue Write(const T& v, WriteContext&) { return JsonValue(static_cast<long long>(v)); }
    static void Read(T& v, const JsonValue& j, ReadContext&) {
        if (j.IsNumber()) v = static_cast<T>(j.AsInt());
    }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static JsonValue Write(const T& v, WriteContext&) { return JsonValue(static_cast<long long>(v)); }
    static void Read(T& v, const JsonValue& j, ReadContext&) {
        if (j.IsNumber()) v = static_cast<T>(j.AsInt());
    }
};

template <>
struct FieldCodec<float> {
    static JsonValue Write(const float& v, WriteContext&) { return JsonValue(v); }
    static void Read(float& v, const JsonValue& j, ReadContext&) {
        if (j.IsNumber()) v = static_cast<float>(j.AsDouble());
    }
};

template <>
struct FieldCodec<double> {
    static JsonValue Write(const double& v, WriteContext&) { return JsonValue(v); }
    static void Read(double& v, const JsonValue& j, ReadContext&) {
        if (j.IsNumber()) v = j.AsDouble();
    }
};

template <>
struct FieldCodec<std::string> {
    static JsonValue Write(const std::string& v, WriteContext&) { return JsonValue(v); }
    static void Read(std::string& v, const JsonValue& j, ReadContext&) {
        if (j.IsString())
            v = j.AsString();
        else if (j.IsNull())
            v.clear();
    }
};

JsonValue WriteFloats(const float* v, int n);
void ReadFloats(float* v, int n, const JsonValue& j, const char* const* names);

template <>
struct FieldCodec<Vector2> {
    static JsonValue Write(const Vector2& v, WriteContext&) { return WriteFloats(&v.x, 2); }
    static void Read(Vector2& v, const JsonValue& j, ReadContext&) {
        static const char* const names[] = {"x", "y"};
        ReadFloats(&v.x, 2, j, names);
    }
};

template <>
struct FieldCodec<Vector3> {
    static JsonValue Write(const Vector3& v, WriteContext&) { return WriteFloats(&v.x, 3); }
    static void Read(Vector3& v, const JsonValue& j, ReadContext&) {
        static const char* const names[] = {"x", "y", "z"};
        ReadFloats(&v.x, 3, j, names);
    }
};

template <>
struct FieldCodec<Color> {
    static JsonValue Write(const Color& v, WriteContext&) { return WriteFloats(&v.r, 4); }
    static void Read(Color& v, const JsonValue& j, ReadContext&);
};

template <>
struct FieldCodec<Rect> {
    static JsonValue Write(const Rect& v, WriteContext&) { return WriteFloats(&v.x, 4); }
    static void Read(Rect& v, const JsonValue& j, ReadContext&) {
        static const char* const names[] = {"x", "y", "width", "height"};
        ReadFloats(&v.x, 4, j, names);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static JsonValue Write(const std::vector<T>& v, WriteContext& ctx) {
        JsonValue a = JsonValue::MakeArray();
        for (auto& e : v)
            a.Push(FieldCodec<T>::Write(e, ctx));
        return a;
    }
    static void Read(std::vector<T>& v, const JsonValue& j, ReadContext& ctx) {
        if (j.IsNull()) {
            v.clear();
            return;
        }
        if (!j.IsArray()) return;
        v.clear();
        v.reserve(j.Size());
        for (auto& e : j.AsArray()) {
            v.emplace_back();
            FieldCodec<T>::Read(v.back(), e, ctx);
        }
    }
};

// std::vector<bool> hands out proxies, not bool&, so the generic list codec cannot read into it.
template <>
struct FieldCodec<std::vector<bool>> {
    static JsonValue Write(const std::vector<bool>& v, WriteContext&) {
        JsonValue a = JsonValue::MakeArray();
        for (bool e : v)
            a.Push(JsonValue(e));
        return a;
    }
    static void Read(std::vector<bool>& v, const JsonValue& j, ReadContext&) {
        if (j.IsNull()) {
            v.clear();
            return;
        }
        if (!j.IsArray()) return;
        v.clear();
        for (auto& e : j.AsArray())
            v.push_back((e.IsBool() || e.IsNumber()) && e.AsBool());
    }
};

// A registered record nested as a setting: an object of its fields.
template <class T>
concept RegisteredRecord = std::is_class_v<T> && requires {
    T::Register;
};

template <class T>
struct FieldCodec<T, std::enable_if_t<RegisteredRecord<T> && !std::is_base_of_v<Component, T>>> {
    static JsonValue Write(const T& v, WriteContext& ctx) {
        auto* info = TypeRegistry::Get<T>();
        return info ? info->Write(&v, ctx) : JsonValue();
    }
    static void Read(T& v, const JsonValue& j, ReadContext& ctx) {
        if (auto* info = TypeRegistry::Get<T>(); info && j.IsObject()) info->Read(&v, j, ctx);
    }
};

template <class T>
class TypeBuilder;

namespace detail {

template <class T>
void* NoBase(void* p) {
    return p;
}

template <class M>
struct MessageSignature;
template <class C>
struct MessageSignature<void (C::*)()> {
    static constexpr bool takesArg = false;
    using Arg = void;
};
template <class C, class A>
struct MessageSignature<void (C::*)(A)> {
    static constexpr bool takesArg = true;
    using Arg = std::remove_cvref_t<std::remove_pointer_t<A>>;
    static constexpr bool byPointer = std::is_pointer_v<A>;
};

} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    void Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseType = typeid(B);
        info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    }

    template <class F, class C>
    void Setting(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.write = [member](const void* obj, WriteContext& ctx) {
            return FieldCodec<F>::Write(static_cast<const T*>(obj)->*member, ctx);
        };
        f.read = [member](void* obj, const JsonValue& j, ReadContext& ctx) {
            FieldCodec<F>::Read(static_cast<T*>(obj)->*member, j, ctx);
        };
        info_.fields.push_back(std::move(f));
    }

    template <class M>
    void Message(std::string name, M method) {
        using Sig = detail::MessageSignature<M>;
        MessageInfo m;
        if constexpr (!Sig::takesArg) {
            m.call = [method](void* obj, const MessageArg&) { (static_cast<T*>(obj)->*method)(); };
        } else {
            using A = typename Sig::Arg;
            m.call = [method](void* obj, const MessageArg& arg) {
                // Senders pass the value itself or a pointer to it.
                const A* a = nullptr;
                if (arg.type && *arg.type == typeid(A))
                    a = static_cast<const A*>(arg.value);
                else if (arg.type && *arg.type == typeid(A*))
                    a = *static_cast<A* const*>(arg.value);
                else if (arg.type && *arg.type == typeid(const A*))
                    a = *static_cast<const A* const*>(arg.value);
                if constexpr (Sig::byPointer) {
                    (static_cast<T*>(obj)->*method)(const_cast<A*>(a));
                } else {
                    if (a)
                        (static_cast<T*>(obj)->*method)(*a);
                    else
                        (static_cast<T*>(obj)->*method)(A{});
                }
            };
        }
        info_.messages[std::move(name)] = std::move(m);
    }

    void BeforeSerialize(void (T::*method)()) {
        info_.beforeSerialize = [method](void* obj) { (static_cast<T*>(obj)->*method)(); };
    }
    void AfterDeserialize(void (T::*method)()) {
        info_.afterDeserialize = [method](void* obj) { (static_cast<T*>(obj)->*method)(); };
    }

    TypeInfo& info() { return info_; }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
bool RegisterType(const char* fullName) {
    TypeInfo& info = TypeRegistry::Declare(typeid(T), fullName);
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>)
        info.createComponent = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (std::is_base_of_v<Asset, T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info.createAsset = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
    TypeBuilder<T> builder(info);
    if constexpr (requires { T::Register(builder); }) T::Register(builder);
    return true;
}
} // namespace detail

#define TOVRA_CONCAT_INNER(a, b) a##b
#define TOVRA_CONCAT(a, b) TOVRA_CONCAT_INNER(a, b)
// Registers a type once, next to its definition, under the full name the system gives it.
#define TOVRA_REGISTER_TYPE(T, fullName)                                                                     \
    [[maybe_unused]] static const bool TOVRA_CONCAT(tovraRegistered_, __LINE__) =                            \
        ::engine::detail::RegisterType<T>(fullName)

} // namespace engine
