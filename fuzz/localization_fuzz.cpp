// Arbitrary text as the "LocalizationData" resource: it parses into a table or fails with the
// parser's own exceptions, and every text of a table is found again by its sheet, language and key.
#include "localization/Localization.h"

#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

using Quarn::Framework::Localization::Localization;
using Quarn::Framework::Localization::LocalizationDataTable;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    LocalizationDataTable table;
    try {
        table = Localization::ParseLocalizationData(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    for (const auto& [sheet, languages] : table.entries())
        for (const auto& [language, texts] : languages.entries())
            for (const auto& [key, text] : texts.entries()) {
                const auto* found = table.Find(sheet);
                const auto* inLanguage = found ? found->Find(language) : nullptr;
                const std::string* again = inLanguage ? inLanguage->Find(key) : nullptr;
                if (!again || *again != text) std::abort();
            }
    return 0;
}
