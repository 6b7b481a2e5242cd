#pragma once

#include "engine/core/Component.h"

#include <string>

// Texts bound to one key of the user's data: each refreshes when enabled and on its public action,
// and writes into the object's text element and into its input field, whichever it has.

// Shows a stored answer, optionally as money and optionally masked.
class GetUserDataForText : public engine::Component {
public:
    int specificLessonId = 0;
    int specificTopicId = 0;
    std::string key;
    bool formatAsMoney = false;
    bool isPassword = false;

    void UpdateFromUserData();
    // The value as shown: money text of the settings' culture, then one "*" per character of the
    // stored value when masked.
    static std::string Format(const std::string& value, bool formatAsMoney, bool isPassword);

    static void Register(engine::TypeBuilder<GetUserDataForText>& t);

protected:
    void OnEnable() override;
};

// Stores the object's text under its key in the user dictionary; the input field's text wins.
class SetUserDataFromText : public engine::Component {
public:
    std::string key;

    void UpdateUserData();

    static void Register(engine::TypeBuilder<SetUserDataFromText>& t);

protected:
    void OnEnable() override;
};

// Shows the name of the municipality whose list position is stored under the key.
class GetMunicipalityForText : public engine::Component {
public:
    std::string key;

    void UpdateFromUserData();

    static void Register(engine::TypeBuilder<GetMunicipalityForText>& t);

protected:
    void OnEnable() override;
};

// Puts a text into the object's text element and into its input field.
void ShowTextOn(engine::SceneObject* object, const std::string& text);
