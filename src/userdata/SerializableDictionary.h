#pragma once

#include "engine/core/Type.h"

#include <list>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Raised when a stored dictionary cannot be rebuilt from its two lists.
class SerializationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
inline std::string KeyText(const std::string& k) {
    return k;
}
template <class K>
std::string KeyText(const K& k) {
    return std::to_string(k);
}
} // namespace detail

// A hash dictionary that the JSON serializer can write: its pairs go out as two parallel lists,
// "keys" then "values". Enumeration follows insertion order and a replaced value keeps its place, so
// the stored text is stable. Entries live in nodes: a reference to a value stays valid until that
// key is removed or the dictionary is cleared.
template <class TKey, class TValue>
class SerializableDictionary {
public:
    using Entry = std::pair<const TKey, TValue>;

    // The mirror of the pairs, filled only around serialization.
    std::vector<TKey> keys;
    std::vector<TValue> values;

    SerializableDictionary() = default;
    SerializableDictionary(const SerializableDictionary& o)
        : keys(o.keys), values(o.values), entries_(o.entries_) {
        Reindex();
    }
    SerializableDictionary& operator=(const SerializableDictionary& o) {
        if (this != &o) {
            keys = o.keys;
            values = o.values;
            entries_ = o.entries_;
            Reindex();
        }
        return *this;
    }
    SerializableDictionary(SerializableDictionary&&) noexcept = default;
    SerializableDictionary& operator=(SerializableDictionary&&) noexcept = default;

    std::size_t Count() const { return entries_.size(); }
    bool ContainsKey(const TKey& key) const { return index_.count(key) != 0; }

    // Null when absent.
    TValue* Find(const TKey& key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    const TValue* Find(const TKey& key) const { return const_cast<SerializableDictionary*>(this)->Find(key); }

    bool TryGetValue(const TKey& key, TValue& value) const {
        if (auto* v = Find(key)) {
            value = *v;
            return true;
        }
        return false;
    }

    // The value of a key that must be present.
    TValue& At(const TKey& key) {
        if (auto* v = Find(key)) return *v;
        throw std::out_of_range("The given key '" + detail::KeyText(key) +
                                "' was not present in the dictionary.");
    }
    const TValue& At(const TKey& key) const { return const_cast<SerializableDictionary*>(this)->At(key); }

    // Sets or replaces; a new key goes after the existing ones.
    TValue& Set(const TKey& key, TValue value) {
        if (auto* v = Find(key)) {
            *v = std::move(value);
            return *v;
        }
        return Append(key, std::move(value));
    }

    // Adds a new key; a key that is already present is an error.
    TValue& Add(const TKey& key, TValue value) {
        if (ContainsKey(key))
            throw std::invalid_argument("An item with the same key has already been added. Key: " +
                                        detail::KeyText(key));
        return Append(key, std::move(value));
    }

    bool Remove(const TKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        entries_.erase(it->second);
        index_.erase(it);
        return true;
    }

    void Clear() {
        entries_.clear();
        index_.clear();
    }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        keys.reserve(entries_.size());
        values.reserve(entries_.size());
        for (auto& [k, v] : entries_) {
            keys.push_back(k);
            values.push_back(v);
        }
    }

    void OnAfterDeserialize() {
        Clear();
        if (keys.size() != values.size())
            throw SerializationException("there are " + std::to_string(keys.size()) + " keys and " +
                                         std::to_string(values.size()) +
                                         " values after deserialization. Make sure that both key and value "
                                         "types are serializable.");
        for (std::size_t i = 0; i < keys.size(); ++i)
            Add(keys[i], std::move(values[i]));
        keys.clear();
        values.clear();
    }

    static void Register(engine::TypeBuilder<SerializableDictionary>& t) {
        t.Setting("keys", &SerializableDictionary::keys);
        t.Setting("values", &SerializableDictionary::values);
        t.BeforeSerialize(&SerializableDictionary::OnBeforeSerialize);
        t.AfterDeserialize(&SerializableDictionary::OnAfterDeserialize);
    }

private:
    TValue& Append(const TKey& key, TValue value) {
        entries_.emplace_back(key, std::move(value));
        auto last = std::prev(entries_.end());
        index_.emplace(key, last);
        return last->second;
    }
    void Reindex() {
        index_.clear();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            index_.emplace(it->first, it);
    }

    std::list<Entry> entries_;
    std::unordered_map<TKey, typename std::list<Entry>::iterator> index_;
};
