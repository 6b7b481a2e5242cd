/*
 * Turns a nested JSON resource into tables of sheet, language and key, and answers text lookups
 * from them. The first lookup loads the tables, and later ones reuse them. Parsing reports bad
 * data by throwing, and the loader turns that into a logged error and a null result, so a lookup
 * falls back to a marked key. A language switch changes the shared current language and then tells
 * the subscribers, which look their texts up again.
 */
#include "localization/Localization.h"

#include "engine/core/Asset.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <algorithm>
#include <stdexcept>

namespace Quarn::Framework::Localization {
namespace {

// One level of the data: the JSON form of a string-to-string dictionary, {"keys": [...],
// "values": [...]}, pairs in list order.
std::vector<std::pair<std::string, std::string>> ReadLevel(const std::string& text,
                                                           const std::string& where) {
    std::string error;
    auto doc = engine::JsonValue::Parse(text, &error);
    if (!doc) throw std::runtime_error(where + " is not valid JSON: " + error);
    const engine::JsonValue* keys = doc->IsObject() ? doc->Find("keys") : nullptr;
    const engine::JsonValue* values = doc->IsObject() ? doc->Find("values") : nullptr;
    if (!keys || !values || !keys->IsArray() || !values->IsArray())
        throw std::runtime_error(where + " is not a dictionary with the arrays \"keys\" and \"values\"");
    // Keys and values are paired by position, so lists of different lengths cannot be matched.
    if (keys->Size() != values->Size())
        throw std::runtime_error("there are " + std::to_string(keys->Size()) + " keys and " +
                                 std::to_string(values->Size()) +
                                 " values after deserialization. Make sure that both key and value types "
                                 "are serializable.");
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(keys->Size());
    for (std::size_t i = 0; i < keys->Size(); ++i) {
        const auto& k = keys->AsArray()[i];
        const auto& v = values->AsArray()[i];
        if (!k.IsString() || !v.IsString())
            throw std::runtime_error(where + " holds an entry that is not text");
        out.emplace_back(k.AsString(), v.AsString());
    }
    return out;
}

} // namespace

int LanguageChangedEvent::Add(std::function<void()> fn) {
    // Ids start at 1 and are not reused after a removal, which leaves 0 free for a holder to mean
    // "not subscribed".
    int id = nextId_++;
    handlers_.emplace_back(id, std::move(fn));
    return id;
}

void LanguageChangedEvent::Remove(int id) {
    std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
}

// Walks a snapshot of the ids, because a handler may add or remove subscribers and so invalidate
// iterators into the list. One added during the round waits for the next; one removed before its
// turn is skipped.
void LanguageChangedEvent::Invoke() {
    std::vector<int> ids;
    for (auto& h : handlers_)
        ids.push_back(h.first);
    for (int id : ids) {
        auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; });
        if (it == handlers_.end()) continue;
        // Calls a copy, since the handler may remove itself and destroy the stored function while
        // it runs.
        std::function<void()> fn = it->second;
        fn();
    }
}

LocalizationDataTable Localization::ParseLocalizationData(const std::string& text) {
    LocalizationDataTable result;
    for (auto& [sheetName, sheetText] : ReadLevel(text, "the localization data")) {
        // The reference points into the table's vector and holds only until the next Add to that
        // same table. The inner loops add to deeper tables only, so it stays valid for the whole
        // pass. A repeated name makes Add throw, which abandons the whole parse.
        SheetLanguages& sheet = result.Add(sheetName, SheetLanguages{});
        for (auto& [language, languageText] : ReadLevel(sheetText, "sheet \"" + sheetName + "\"")) {
            LanguageTexts& texts = sheet.Add(language, LanguageTexts{});
            for (auto& [key, value] :
                 ReadLevel(languageText, "language \"" + language + "\" of sheet \"" + sheetName + "\""))
                texts.Add(key, value);
        }
    }
    return result;
}

std::shared_ptr<const LocalizationDataTable> Localization::LoadLocalizationData(std::string* error) {
    std::string why;
    try {
        auto asset = engine::Resources::Load<engine::TextAsset>(DATA_RESOURCE_NAME);
        if (!asset) throw std::runtime_error("resource \"" + DATA_RESOURCE_NAME + "\" not found");
        return std::make_shared<const LocalizationDataTable>(ParseLocalizationData(asset->text));
    } catch (const std::exception& e) {
        why = e.what();
    }
    engine::Log::Error("Localization: loading \"" + DATA_RESOURCE_NAME + "\" failed: " + why);
    if (error) *error = why;
    return nullptr;
}

const LocalizationDataTable* Localization::localizationData() {
    // A failed load leaves this null, so each lookup until one succeeds tries again and logs
    // another error.
    if (!data_) data_ = LoadLocalizationData();
    return data_.get();
}

std::string Localization::GetLocalizedString(const std::string& key, const std::string& sheet) {
    if (const LocalizationDataTable* data = localizationData())
        if (const SheetLanguages* languages = data->Find(sheet))
            if (const LanguageTexts* texts = languages->Find(currentLanguage))
                if (const std::string* text = texts->Find(key)) return *text;
    // A missing "title" comes back as "title ?", which shows the gap on screen.
    return key + " ?";
}

void Localization::SwitchLanguage(const std::string& languageCode) {
    // Set before the handlers run, because they read it in their lookups. The code is not checked
    // against the data: an unknown one makes lookups return marked keys.
    currentLanguage = languageCode;
    if (!onLanguageChanged.empty()) onLanguageChanged.Invoke();
}

void Localization::DumpSheetKeys(const std::string& sheet) {
    const LocalizationDataTable* data = localizationData();
    const SheetLanguages* languages = data ? data->Find(sheet) : nullptr;
    if (!languages) return;
    for (auto& entry : languages->entries())
        engine::Log::Info(entry.first);
}

void Localization::Reset() {
    // Drops the table's shared owner here, so don't keep a pointer from localizationData() across
    // this call. Subscribers stay registered.
    data_.reset();
    currentLanguage = "ES_MX";
}

} // namespace Quarn::Framework::Localization
