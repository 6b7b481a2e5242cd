#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Type.h"

#include <memory>
#include <string>
#include <vector>

// A lesson's mark on the module menu. With `lastTopicID` set, the lesson counts as finished only
// once the learner reached that topic (its closing screen); without, as soon as it was played.
struct Milestone {
    int lessonID = 0;
    std::string progressKey;
    int lastTopicID = 0;
    static void Register(engine::TypeBuilder<Milestone>& t);
};

class TovraProgress : public engine::Asset {
public:
    std::vector<Milestone> milestones;
    static void Register(engine::TypeBuilder<TovraProgress>& t);
};

// The app's settings asset: culture, language, campaign, phone-number limits, municipalities.
class TovraSettings : public engine::Asset {
public:
    int campaignID = 0;
    std::shared_ptr<TovraProgress> progress;
    std::string language;
    std::string cultureInfo;
    std::shared_ptr<engine::TextAsset> municipallitiesText;
    bool sortMunicipalities = false;
    int minPhoneNumberDigits = 5;
    int maxPhoneNumberDigits = 10;
    int municipalitiesIndexOffset = 0;

    std::vector<std::string> GetMunicipalities() const;
    std::string FormatAsMoney(const std::string& s) const;

    static void Register(engine::TypeBuilder<TovraSettings>& t);

    // The culture built on the first FormatAsMoney of the process, shared by every settings asset.
    static inline std::string culture;
    static inline bool cultureBuilt = false;
};
