/*
 * Registers the settings and progress assets with the engine's type system and turns settings data
 * into display text. GetMunicipalities splits the text asset into one name per line. FormatAsMoney
 * reads a number in the current culture and writes it as currency in the culture named by the
 * settings. That output culture is static state taken once, so a later change of cultureInfo has
 * no effect on it.
 */
#include "core/TovraSettings.h"

#include "engine/core/Log.h"
#include "engine/device/Culture.h"

TOVRA_REGISTER_TYPE(Milestone, "Milestone");
TOVRA_REGISTER_TYPE(TovraProgress, "TovraProgress");
TOVRA_REGISTER_TYPE(TovraSettings, "TovraSettings");

void Milestone::Register(engine::TypeBuilder<Milestone>& t) {
    t.Setting("lessonID", &Milestone::lessonID);
    t.Setting("progressKey", &Milestone::progressKey);
    t.Setting("lastTopicID", &Milestone::lastTopicID);
}

void TovraProgress::Register(engine::TypeBuilder<TovraProgress>& t) {
    t.Setting("milestones", &TovraProgress::milestones);
}

void TovraSettings::Register(engine::TypeBuilder<TovraSettings>& t) {
    t.Setting("campaignID", &TovraSettings::campaignID);
    t.Setting("progress", &TovraSettings::progress);
    t.Setting("language", &TovraSettings::language);
    t.Setting("cultureInfo", &TovraSettings::cultureInfo);
    t.Setting("municipallitiesText", &TovraSettings::municipallitiesText);
    t.Setting("sortMunicipalities", &TovraSettings::sortMunicipalities);
    t.Setting("minPhoneNumberDigits", &TovraSettings::minPhoneNumberDigits);
    t.Setting("maxPhoneNumberDigits", &TovraSettings::maxPhoneNumberDigits);
    t.Setting("municipalitiesIndexOffset", &TovraSettings::municipalitiesIndexOffset);
}

std::vector<std::string> TovraSettings::GetMunicipalities() const {
    std::vector<std::string> out;
    if (!municipallitiesText) return out;
    const std::string& text = municipallitiesText->text;
    std::size_t start = 0;
    // Two names with a line feed after each give three entries, the last one empty, because the
    // text after the final line feed counts as a piece too.
    while (true) {
        std::size_t lf = text.find('\n', start);
        std::string piece = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        // Also drops the carriage return that Windows line ends leave behind; spaces at the front
        // stay.
        while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back())))
            piece.pop_back();
        out.push_back(std::move(piece));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    if (sortMunicipalities) engine::Culture::Sort(out, engine::Culture::CurrentName());
    return out;
}

std::string TovraSettings::FormatAsMoney(const std::string& s) const {
    if (!cultureBuilt) {
        culture = cultureInfo;
        cultureBuilt = true;
    }
    auto parsed = engine::Culture::Parse(s, engine::Culture::CurrentName());
    if (!parsed) {
        // Callers pass digits they typed or formatted; anything else is shown as it came rather
        // than ending the app.
        engine::Log::Error("FormatAsMoney: '" + s + "' is not a number.");
        return s;
    }
    // Narrowing to float rounds large amounts: 16777217 becomes 16777216.
    float single = static_cast<float>(*parsed);
    std::string text = engine::Culture::FormatCurrency(static_cast<double>(single), culture);
    // Cultures that write negatives in brackets get a minus sign instead: ($5.00) becomes -$5.00.
    if (text.find('(') != std::string::npos)
        for (auto& c : text)
            if (c == '(') c = '-';
    if (text.find(')') != std::string::npos) std::erase(text, ')');
    return text;
}
