#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// A JSON document tree that keeps object members in their written order and keeps integers apart
// from floating-point numbers, so records print back exactly as they were declared.
class JsonValue {
public:
    enum class Kind { Null, Bool, Int, Float, String, Array, Object };
    static constexpr std::size_t kMaxDepth = 256;
    using Array = std::vector<JsonValue>;
    using Member = std::pair<std::string, JsonValue>;
    using Object = std::vector<Member>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool b) : value_(b) {}
    JsonValue(int v) : value_(static_cast<std::int64_t>(v)) {}
    JsonValue(long v) : value_(static_cast<std::int64_t>(v)) {}
    JsonValue(long long v) : value_(static_cast<std::int64_t>(v)) {}
    JsonValue(unsigned v) : value_(static_cast<std::int64_t>(v)) {}
    JsonValue(double v) : value_(v) {}
    JsonValue(float v) : value_(static_cast<double>(v)), single_(true) {}
    JsonValue(const char* s) : value_(std::string(s)) {}
    JsonValue(std::string s) : value_(std::move(s)) {}
    JsonValue(std::string_view s) : value_(std::string(s)) {}
    JsonValue(Array a) : value_(std::move(a)) {}
    JsonValue(Object o) : value_(std::move(o)) {}

    static JsonValue MakeArray() { return JsonValue(Array{}); }
    static JsonValue MakeObject() { return JsonValue(Object{}); }

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    bool IsBool() const { return kind() == Kind::Bool; }
    bool IsNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }
    bool IsInt() const { return kind() == Kind::Int; }
    bool IsString() const { return kind() == Kind::String; }
    bool IsArray() const { return kind() == Kind::Array; }
    bool IsObject() const { return kind() == Kind::Object; }
    // A float written from single precision prints its shortest single-precision form.
    bool IsSingle() const { return single_; }

    bool AsBool(bool def = false) const;
    std::int64_t AsInt(std::int64_t def = 0) const;
    double AsDouble(double def = 0) const;
    const std::string& AsString() const; // empty text for a non-string
    const Array& AsArray() const;        // empty for a non-array
    const Object& AsObject() const;      // empty for a non-object
    Array& MutArray();                   // turns the value into an array when it is not one
    Object& MutObject();                 // turns the value into an object when it is not one

    // Object access: Find returns null when absent; Set replaces in place or appends.
    const JsonValue* Find(std::string_view key) const;
    JsonValue* Find(std::string_view key);
    void Set(std::string_view key, JsonValue v);
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const JsonValue& operator[](std::string_view key) const;
    void Push(JsonValue v) { MutArray().push_back(std::move(v)); }
    std::size_t Size() const;

    // Compact text, raw UTF-8 (invalid sequences replaced by U+FFFD), "/" unescaped.
    std::string Dump(int indent = -1) const;
    // Parses a document; comments are accepted only when asked. Returns nullopt and an error text
    // on failure; the text never quotes the input, which may hold a password. Arrays and objects
    // nested deeper than kMaxDepth are refused: no file or answer of the app comes near it, and
    // what reads a tree (printing, destroying) recurses that deep.
    static std::optional<JsonValue> Parse(std::string_view text, std::string* error = nullptr,
                                          bool allowComments = false);

    bool operator==(const JsonValue& o) const { return value_ == o.value_; }

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> value_;
    bool single_ = false;
};

} // namespace engine
