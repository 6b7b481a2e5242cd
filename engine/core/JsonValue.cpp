#include "engine/core/JsonValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace engine {
namespace {

using nj = nlohmann::ordered_json;

// These have static storage because the accessors return references, which must outlive the call
// when there is nothing to point at.
const std::string kEmptyString;
const JsonValue::Array kEmptyArray;
const JsonValue::Object kEmptyObject;
const JsonValue kNull;

// Builds the tree straight from the parser's events, with an explicit stack: a hostile text nests
// only as deep as kMaxDepth, and nothing here recurses.
class TreeBuilder {
public:
    using string_t = nj::string_t;

    bool null() { return Add(JsonValue()); }
    bool boolean(bool v) { return Add(JsonValue(v)); }
    bool number_integer(nj::number_integer_t v) { return Add(JsonValue(static_cast<long long>(v))); }
    bool number_unsigned(nj::number_unsigned_t v) { return Add(JsonValue(static_cast<long long>(v))); }
    bool number_float(nj::number_float_t v, const string_t&) {
        return Add(JsonValue(static_cast<double>(v)));
    }
    bool string(string_t& v) { return Add(JsonValue(std::move(v))); }
    bool binary(nj::binary_t&) { return Add(JsonValue()); }
    bool start_object(std::size_t) { return Open(JsonValue::MakeObject()); }
    bool start_array(std::size_t) { return Open(JsonValue::MakeArray()); }
    bool key(string_t& k) {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        error = WithoutInput(ex.what());
        return false;
    }

    std::optional<JsonValue> root;
    std::string error;

private:
    struct Frame {
        JsonValue value;
        std::string key;
        // Member positions by name, made once an object grows large, so that many members cost no
        // quadratic search for duplicates.
        std::unordered_map<std::string, std::size_t> index;
    };

    // The parser's message quotes the token it stopped at, which may be a piece of a password.
    static std::string WithoutInput(std::string what) {
        constexpr std::string_view kQuote = "; last read: '";
        if (auto at = what.find(kQuote); at != std::string::npos) {
            auto close = what.find("'; expected ", at + kQuote.size());
            what.erase(at, close == std::string::npos ? std::string::npos : close + 1 - at);
        }
        if (auto at = what.find("] "); what.starts_with("[json.exception") && at != std::string::npos)
            what.erase(0, at + 2);
        return what;
    }

    bool Open(JsonValue container) {
        if (open_.size() >= JsonValue::kMaxDepth) {
            error = "nested deeper than " + std::to_string(JsonValue::kMaxDepth) + " levels";
            return false;
        }
        open_.push_back({std::move(container), {}, {}});
        return true;
    }

    bool Close() {
        JsonValue done = std::move(open_.back().value);
        open_.pop_back();
        return Add(std::move(done));
    }

    bool Add(JsonValue v) {
        if (open_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = open_.back();
        if (top.value.IsArray()) {
            top.value.MutArray().push_back(std::move(v));
            return true;
        }
        // A repeated name keeps its first place and takes the last value.
        auto& members = top.value.MutObject();
        constexpr std::size_t kIndexFrom = 16;
        if (top.index.empty() && members.size() >= kIndexFrom)
            for (std::size_t i = 0; i < members.size(); ++i)
                top.index.emplace(members[i].first, i);
        if (!top.index.empty()) {
            auto [at, added] = top.index.emplace(top.key, members.size());
            if (!added) {
                members[at->second].second = std::move(v);
                return true;
            }
        } else {
            for (auto& [k, existing] : members)
                if (k == top.key) {
                    existing = std::move(v);
                    return true;
                }
        }
        members.emplace_back(std::move(top.key), std::move(v));
        return true;
    }

    std::vector<Frame> open_;
};

// Shortest text that reads back to the same number, in the precision it was written from.
std::string NumberText(double v, bool single) {
    // JSON has no spelling for infinity or NaN, so they are written as zero to keep the text
    // parseable.
    if (!std::isfinite(v)) return "0";
    char buf[64];
    std::to_chars_result r;
    // 0.1f held as a double would print as 0.10000000149011612; narrowing it back to float first
    // gives "0.1".
    if (single)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    else
        r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // A whole float still reads back as a float, not as an integer.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

void DumpTo(const JsonValue& v, std::string& out, int indent, int depth);

// The library does the quoting and escaping. Its default error handler throws on invalid UTF-8;
// the replace handler lets the dump go on.
void DumpString(const std::string& s, std::string& out) {
    nj tmp = s;
    out += tmp.dump(-1, ' ', false, nj::error_handler_t::replace);
}

// A negative indent means compact output, so no break is written. With indent 2 and depth 3 the
// new line starts with 6 spaces.
void NewLine(std::string& out, int indent, int depth) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent * depth), ' ');
}

void DumpTo(const JsonValue& v, std::string& out, int indent, int depth) {
    switch (v.kind()) {
    case JsonValue::Kind::Null:
        out += "null";
        break;
    case JsonValue::Kind::Bool:
        out += v.AsBool() ? "true" : "false";
        break;
    case JsonValue::Kind::Int:
        out += std::to_string(v.AsInt());
        break;
    case JsonValue::Kind::Float:
        out += NumberText(v.AsDouble(), v.IsSingle());
        break;
    case JsonValue::Kind::String:
        DumpString(v.AsString(), out);
        break;
    case JsonValue::Kind::Array: {
        out += '[';
        bool first = true;
        for (auto& e : v.AsArray()) {
            if (!first) out += ',';
            first = false;
            NewLine(out, indent, depth + 1);
            DumpTo(e, out, indent, depth + 1);
        }
        // An empty array never clears the flag, so it prints as [] on one line even when
        // indenting.
        if (!first) NewLine(out, indent, depth);
        out += ']';
        break;
    }
    case JsonValue::Kind::Object: {
        out += '{';
        bool first = true;
        for (auto& [k, e] : v.AsObject()) {
            if (!first) out += ',';
            first = false;
            NewLine(out, indent, depth + 1);
            DumpString(k, out);
            out += indent < 0 ? ":" : ": ";
            DumpTo(e, out, indent, depth + 1);
        }
        if (!first) NewLine(out, indent, depth);
        out += '}';
        break;
    }
    }
}

} // namespace

// Integers count as true when non-zero; a float or text gives the default instead.
bool JsonValue::AsBool(bool def) const {
    if (auto* b = std::get_if<bool>(&value_)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&value_)) return *i != 0;
    return def;
}

// Floats are truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. The upper bound is exclusive
// because 2^63 is exact as a double but one past the largest 64-bit integer.
std::int64_t JsonValue::AsInt(std::int64_t def) const {
    if (auto* i = std::get_if<std::int64_t>(&value_)) return *i;
    if (auto* d = std::get_if<double>(&value_)) {
        // Converting a double outside the 64-bit range is undefined: such a number has no int value.
        if (!std::isfinite(*d) || *d < -9223372036854775808.0 || *d >= 9223372036854775808.0) return def;
        return static_cast<std::int64_t>(*d);
    }
    if (auto* b = std::get_if<bool>(&value_)) return *b ? 1 : 0;
    return def;
}

// Unlike AsInt, a bool is not converted here and gives the default.
double JsonValue::AsDouble(double def) const {
    if (auto* d = std::get_if<double>(&value_)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    return def;
}

const std::string& JsonValue::AsString() const {
    if (auto* s = std::get_if<std::string>(&value_)) return *s;
    return kEmptyString;
}

const JsonValue::Array& JsonValue::AsArray() const {
    if (auto* a = std::get_if<Array>(&value_)) return *a;
    return kEmptyArray;
}

const JsonValue::Object& JsonValue::AsObject() const {
    if (auto* o = std::get_if<Object>(&value_)) return *o;
    return kEmptyObject;
}

// Any previous value of another kind is discarded, not wrapped as the first element.
JsonValue::Array& JsonValue::MutArray() {
    if (!IsArray()) value_ = Array{};
    return std::get<Array>(value_);
}

JsonValue::Object& JsonValue::MutObject() {
    if (!IsObject()) value_ = Object{};
    return std::get<Object>(value_);
}

// A linear scan, so the cost grows with the member count. The pointer aims into the member vector
// and is invalid once an append reallocates it.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (auto* o = std::get_if<Object>(&value_))
        for (auto& [k, v] : *o)
            if (k == key) return &v;
    return nullptr;
}

// Casting const away is valid here because this overload is only reached through a non-const
// object.
JsonValue* JsonValue::Find(std::string_view key) {
    return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->Find(key));
}

// A replaced member keeps its position in the output. On a non-object Find gives null, so
// MutObject drops the old value and starts a new object.
void JsonValue::Set(std::string_view key, JsonValue v) {
    if (auto* existing = Find(key)) {
        *existing = std::move(v);
        return;
    }
    MutObject().emplace_back(std::string(key), std::move(v));
}

// A missing key and a non-object both give null, so doc["a"]["b"] works when "a" is absent. Has
// tells an absent member from an explicit null.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    auto* v = Find(key);
    return v ? *v : kNull;
}

// Counts elements or members; text has size 0, whatever its length.
std::size_t JsonValue::Size() const {
    if (auto* a = std::get_if<Array>(&value_)) return a->size();
    if (auto* o = std::get_if<Object>(&value_)) return o->size();
    return 0;
}

std::string JsonValue::Dump(int indent) const {
    std::string out;
    DumpTo(*this, out, indent, 0);
    return out;
}

std::optional<JsonValue> JsonValue::Parse(std::string_view text, std::string* error, bool allowComments) {
    TreeBuilder builder;
    bool ok = false;
    try {
        ok = nj::sax_parse(text.begin(), text.end(), &builder, nj::input_format_t::json, true, allowComments);
    } catch (const std::exception& e) {
        builder.error = e.what();
    }
    if (!ok || !builder.root) {
        if (error) *error = builder.error.empty() ? "not a JSON document" : builder.error;
        return std::nullopt;
    }
    return std::move(builder.root);
}

} // namespace engine
