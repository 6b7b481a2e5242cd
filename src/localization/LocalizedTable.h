#pragma once

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quarn::Framework::Localization {

// A string-keyed table that remembers the order its keys came in and refuses a key twice, as the
// localization data's dictionaries do.
template <class V>
class LocalizedTable {
public:
    // Throws std::invalid_argument on a key that is already there.
    V& Add(const std::string& key, V value) {
        if (index_.count(key))
            throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
        index_.emplace(key, entries_.size());
        entries_.emplace_back(key, std::move(value));
        return entries_.back().second;
    }
    const V* Find(const std::string& key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    bool ContainsKey(const std::string& key) const { return index_.count(key) != 0; }
    std::size_t Count() const { return entries_.size(); }
    const std::vector<std::pair<std::string, V>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, V>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

using LanguageTexts = LocalizedTable<std::string>;            // text key -> localized text
using SheetLanguages = LocalizedTable<LanguageTexts>;         // language code -> texts
using LocalizationDataTable = LocalizedTable<SheetLanguages>; // sheet name -> languages

} // namespace Quarn::Framework::Localization
