#pragma once

#include "localization/LocalizedTable.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quarn::Framework::Localization {

// Subscribers told when the language is switched. Removing a subscriber while it is being told
// (a label destroyed by another one's handler) is safe: it is not called afterwards.
class LanguageChangedEvent {
public:
    int Add(std::function<void()> fn);
    void Remove(int id);
    void Invoke();
    bool empty() const { return handlers_.empty(); }
    void Clear() { handlers_.clear(); }

private:
    std::vector<std::pair<int, std::function<void()>>> handlers_;
    int nextId_ = 1;
};

// The app's texts looked up by key and sheet in the current language, from the resource
// "LocalizationData": a dictionary of sheets, each a dictionary of languages, each a dictionary of
// keys, every inner level a JSON text held as a string of the level above. The data is loaded on
// the first lookup and kept; a load that fails is tried again on the next lookup.
class Localization {
public:
    static inline const std::string DATA_RESOURCE_NAME = "LocalizationData";

    static inline std::string currentLanguage = "ES_MX";
    static inline LanguageChangedEvent onLanguageChanged;

    // The text of key in sheet, or the key followed by " ?" when the sheet, the current language in
    // it or the key is missing (or the data cannot be loaded).
    static std::string GetLocalizedString(const std::string& key, const std::string& sheet);
    static void SwitchLanguage(const std::string& languageCode);
    // Logs the language codes of the sheet, one a line; nothing for a missing sheet.
    static void DumpSheetKeys(const std::string& sheet);

    // Loads and parses the resource; null (and an error logged, and in error) when it fails.
    static std::shared_ptr<const LocalizationDataTable> LoadLocalizationData(std::string* error = nullptr);
    // Parses a data text; throws std::runtime_error or std::invalid_argument when it is malformed.
    static LocalizationDataTable ParseLocalizationData(const std::string& text);
    // The loaded data, loading it on first use; null while it cannot be loaded.
    static const LocalizationDataTable* localizationData();

    // Forgets the loaded data and goes back to "ES_MX" without telling anyone (tests, content
    // reloads).
    static void Reset();

private:
    static inline std::shared_ptr<const LocalizationDataTable> data_;
};

} // namespace Quarn::Framework::Localization
