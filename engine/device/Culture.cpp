/*
 * Parses numbers, formats currency and sorts text by culture name, using ICU. Parse and
 * FormatCurrency take the shared lock, fetch a formatter from the cache through Get and use it
 * before releasing the lock. Sort stands apart: it builds its own collator on each call and needs
 * no lock.
 */
#include "engine/device/Culture.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace engine {
namespace {

// Turns the hyphenated name into the underscore form used for the ICU locale: "es-HN" becomes
// "es_HN".
std::string IcuName(const std::string& culture) {
    std::string n = culture;
    for (auto& c : n)
        if (c == '-') c = '_';
    return n;
}

// One mutex guards both maps and also the use of the formatters in them, since callers hold it
// until they are done.
struct Formatters {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<icu::NumberFormat>> currency;
    std::map<std::string, std::unique_ptr<icu::NumberFormat>> number;
};

Formatters& F() {
    // Allocated once and not deleted, so it remains usable even while other static objects are
    // being destroyed at exit.
    static Formatters* f = new Formatters();
    return *f;
}

// The caller must hold the mutex. The cache keeps ownership of the returned pointer, which is null
// when the culture could not be built.
icu::NumberFormat* Get(std::map<std::string, std::unique_ptr<icu::NumberFormat>>& cache,
                       const std::string& name, bool currency) {
    auto it = cache.find(name);
    if (it != cache.end()) return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(IcuName(name).c_str());
    std::unique_ptr<icu::NumberFormat> fmt(currency
                                               ? icu::NumberFormat::createCurrencyInstance(locale, status)
                                               : icu::NumberFormat::createInstance(locale, status));
    if (U_FAILURE(status) || !fmt) {
        Log::Error("Culture '" + name + "' is not available: " + u_errorName(status));
        fmt.reset();
    }
    // A failure is stored as null too, so a culture that cannot be built is tried and logged once
    // per cache.
    return (cache[name] = std::move(fmt)).get();
}

} // namespace

// The first variable that is set and not empty decides: "es_HN.UTF-8" loses its encoding and
// becomes "es-HN". A value of "C" or "POSIX" ends the search, so later variables are not
// consulted.
std::string Culture::CurrentName() {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s = v;
        s = s.substr(0, s.find('.'));
        if (s == "C" || s == "POSIX") break;
        for (auto& c : s)
            if (c == '_') c = '-';
        return s;
    }
    return "en-US"; // the invariant culture's number format
}

std::optional<double> Culture::Parse(const std::string& text, const std::string& cultureName) {
    auto& f = F();
    std::lock_guard lock(f.mutex);
    icu::NumberFormat* fmt = Get(f.number, cultureName, false);
    if (!fmt) return std::nullopt;
    // Outer spaces are trimmed first, so the length check below concerns only the number itself.
    // Empty text leaves the position at 0 and gives nullopt.
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text).trim();
    icu::Formattable result;
    icu::ParsePosition pos(0);
    fmt->parse(u, result, pos);
    // A parse that stops early ("12abc") is no number at all.
    if (pos.getIndex() == 0 || pos.getIndex() != u.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    double d = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return d;
}

std::string Culture::FormatCurrency(double value, const std::string& cultureName) {
    auto& f = F();
    std::lock_guard lock(f.mutex);
    icu::NumberFormat* fmt = Get(f.currency, cultureName, true);
    // Without a formatter the plain number is returned with six decimals, so 12.5 gives
    // "12.500000".
    if (!fmt) return std::to_string(value);
    icu::UnicodeString out;
    fmt->format(value, out);
    std::string s;
    out.toUTF8String(s);
    return s;
}

void Culture::Sort(std::vector<std::string>& items, const std::string& cultureName) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> coll(
        icu::Collator::createInstance(icu::Locale(IcuName(cultureName).c_str()), status));
    // Without a collator the order falls back to plain byte comparison.
    if (U_FAILURE(status) || !coll) {
        std::sort(items.begin(), items.end());
        return;
    }
    std::stable_sort(items.begin(), items.end(), [&](const std::string& a, const std::string& b) {
        // A fresh status for each comparison, because ICU functions do nothing when handed one
        // that already holds an error.
        UErrorCode st = U_ZERO_ERROR;
        return coll->compareUTF8(a, b, st) == UCOL_LESS;
    });
}

} // namespace engine
