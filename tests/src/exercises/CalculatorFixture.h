#pragma once

#include "core/TovraApp.h"
#include "screens/Screen.h"
#include "userdata/TempUserData.h"
#include "userdata/UserDataManager.h"

#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A headless world with the app manager's settings in lempiras and a lesson screen, as the
// calculators find them on a lesson.
struct CalculatorFixture : ::testing::Test {
    engine::testing::Harness h;
    engine::SceneObject* canvas = nullptr;
    Tovra::Framework::Managers::TovraApp* app = nullptr;
    Tovra::Framework::Screen* screen = nullptr;

    void SetUp() override {
        // The signed-in user's data outlives a world: each test starts with a fresh one.
        UserDataManager::SetTempUserData(TempUserData{});
        app = h.Create("TovraApp")->AddComponent<Tovra::Framework::Managers::TovraApp>();
        app->settings = std::make_shared<TovraSettings>();
        app->settings->cultureInfo = "es-HN";
        screen = h.Create("Screen")->AddComponent<Tovra::Framework::Screen>();
        screen->lessonId = 92;
        screen->lessonTopicId = 3;
        screen->HUDActive = false;
        canvas = h.Create("Canvas");
    }

    engine::Text* Label(const std::string& name, const std::string& text = "") {
        auto* label = h.Create(name, canvas)->AddComponent<engine::Text>();
        label->text = text;
        return label;
    }
    // What a label shows for that amount: the app's money format, or nothing.
    std::string Money(const std::string& amount) const {
        return amount.empty() ? "" : app->settings->FormatAsMoney(amount);
    }
};
