/*
 * Checks the components that tie scene objects to stored user data: texts, fields, toggles,
 * pictures, active state, presses, drags and drops. A test usually puts a value in a store, lets
 * the component act by enabling it, stepping a frame, calling its update method or sending it an
 * event, and then compares the object or the store. Two stores recur, the shared dictionary behind
 * UserDataManager and the topic of a lesson, and much of what is checked is which of them a
 * component picks. Components that act on enable are built on inactive objects, because their key
 * must be set before that first read or write.
 */
#include "bindings/UserDataActivation.h"
#include "bindings/UserDataSetters.h"
#include "bindings/UserDataTextBindings.h"

#include "core/TovraApp.h"
#include "core/TovraSettings.h"
#include "screens/Screen.h"
#include "textentry/CustomInputField.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserData.h"
#include "userdata/UserDataHooks.h"
#include "userdata/UserDataManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/device/Input.h"
#include "engine/render/Texture.h"
#include "engine/testing/Harness.h"
#include "engine/testing/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using Tovra::Framework::CustomInputField;
using Tovra::Framework::Screen;
using Tovra::Framework::Managers::TovraApp;

namespace {

class BoundComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound device: drags and drops play through the silent backend.
        engine::AudioEngine::Install(h.world(), false);
        canvas = h.Create("Canvas");
    }

    // A lesson screen that stays out of the HUD, current while it lives.
    Screen* MakeScreen(int lessonId, int topicId) {
        auto* screen = h.Create("Screen")->AddComponent<Screen>();
        screen->lessonId = lessonId;
        screen->lessonTopicId = topicId;
        screen->HUDActive = false;
        return screen;
    }
    // An inactive object under the canvas, so components get their settings before they are enabled.
    engine::SceneObject* Inactive(const char* name) {
        auto* o = h.Create(name, canvas);
        o->SetActive(false);
        return o;
    }
    CustomInputField* AddField(engine::SceneObject* o) {
        auto* f = o->AddComponent<CustomInputField>();
        // The field's text sits on a child object, apart from the Text that the tests put on the
        // owner itself, so the two can be checked separately.
        f->textComponent = engine::Ref<engine::Text>(h.Create("FieldText", o)->AddComponent<engine::Text>());
        return f;
    }

    engine::testing::Harness h;
    // Created anew for each test in SetUp, through the harness; the fixture only points to it.
    engine::SceneObject* canvas = nullptr;
};

} // namespace

TEST_F(BoundComponentsTest, AStoredAnswerShowsFormattedOrMaskedInTheTextAndTheField) {
    // A scene played on its own has no app manager: the shipped settings asset formats the money.
    const TovraSettings* shipped = TovraApp::LoadedSettings();
    ASSERT_NE(shipped, nullptr);
    EXPECT_EQ(GetUserDataForText::Format("1500", true, false), shipped->FormatAsMoney("1500"));
    // Without this check the line above would also pass if both sides handed the digits back
    // unformatted.
    EXPECT_NE(GetUserDataForText::Format("1500", true, false), "1500");
    EXPECT_FALSE(TovraApp::HasInstance()) << "and no manager made for it";
    setenv("LANG", "en_US.UTF-8", 1);
    // The flag is static, so it outlives the shipped settings used above. It is cleared so that
    // the next formatting builds its culture from the en-US settings made here.
    TovraSettings::cultureBuilt = false;
    auto* app = h.Create("App")->AddComponent<TovraApp>();
    app->settings = std::make_shared<TovraSettings>();
    app->settings->cultureInfo = "en-US";
    const std::string money = app->settings->FormatAsMoney("1500");
    // A fatal check, because the table below uses this text as an expected value.
    ASSERT_EQ(money, "$1,500.00");

    struct Case {
        const char* stored; // null: the key is missing
        bool formatAsMoney, isPassword;
        std::string shown;
    };
    // The mask has one star per character, not per byte: "ñandú" takes seven bytes in UTF-8 but
    // gives five stars. With both flags on, "1500" gives four stars although "$1,500.00" has nine
    // characters. An empty value stays empty under money formatting instead of turning into a zero
    // amount.
    for (const Case& c : {Case{"abc123", false, true, "******"}, Case{nullptr, false, true, ""},
                          Case{"1500", true, false, money}, Case{"", true, false, ""},
                          // Masked by the stored text, not by the longer money text.
                          Case{"1500", true, true, "****"}, Case{"ñandú", false, true, "*****"},
                          Case{"Ana", false, false, "Ana"}}) {
        // The dictionary keeps its values from one round to the next, so the missing case has to
        // remove the key that the round before it stored.
        if (c.stored)
            UserDataManager::SetValueForKey("Respuesta", c.stored);
        else
            UserDataManager::RemoveKey("Respuesta");
        auto* o = Inactive("Answer");
        auto* text = o->AddComponent<engine::Text>();
        auto* field = AddField(o);
        auto* shown = o->AddComponent<GetUserDataForText>();
        shown->key = "Respuesta";
        shown->formatAsMoney = c.formatAsMoney;
        shown->isPassword = c.isPassword;
        // Enabling alone must fill both the text and the field; no update call follows.
        o->SetActive(true);
        EXPECT_EQ(text->text, c.shown) << (c.stored ? c.stored : "(missing)");
        EXPECT_EQ(field->text(), c.shown);
    }
}

TEST_F(BoundComponentsTest, ReadersTakeANamedTopicThenTheScreensTopicThenTheDictionary) {
    // Each source gets its own value, "2" in the dictionary, "1" in the screen's topic and "0" in
    // the named topic, so the shown text tells which one was read.
    UserDataManager::SetValueForKey("Respuesta", "2");
    auto* o = Inactive("Answer");
    auto* text = o->AddComponent<engine::Text>();
    auto* shown = o->AddComponent<GetUserDataForText>();
    shown->key = "Respuesta";
    o->SetActive(true);
    EXPECT_EQ(text->text, "2") << "no screen: the dictionary";

    // Lesson id 0 means no lesson, so the topic id 4 has no effect yet.
    Screen* screen = MakeScreen(0, 4);
    shown->UpdateFromUserData();
    EXPECT_EQ(text->text, "2") << "a screen outside any lesson: the dictionary";
    // The id changes before lessonTopic() is called, so the value goes to topic 4 of lesson 3, the
    // one the reader must find through the screen.
    screen->lessonId = 3;
    screen->lessonTopic().SetValueForKey("Respuesta", "1");
    shown->UpdateFromUserData();
    EXPECT_EQ(text->text, "1") << "the current screen's topic";

    UserDataManager::GetLessonTopic(8, 2)->SetValueForKey("Respuesta", "0");
    // Both ids are needed to name a topic. With only the lesson set, the reader falls back to the
    // current screen and still shows "1".
    shown->specificLessonId = 8;
    shown->UpdateFromUserData();
    EXPECT_EQ(text->text, "1") << "one id alone names no topic";
    shown->specificTopicId = 2;
    shown->UpdateFromUserData();
    EXPECT_EQ(text->text, "0");

    // The same rule picks the toggle; the dictionary only when asked for the temporary data.
    auto* list = Inactive("List");
    std::vector<engine::SceneObject*> objects;
    auto* activate = list->AddComponent<ActivateFromUserData>();
    for (const char* n : {"A", "B", "C"}) {
        objects.push_back(h.Create(n, canvas));
        activate->objects.emplace_back(objects.back());
    }
    activate->key = "Respuesta";
    activate->readFromTemporaryData = true;
    // The screen is still current here, yet the dictionary's "2" picks the third object, because
    // the flag asks for the temporary data. With the flag off, the topic's "1" picks the second.
    list->SetActive(true);
    EXPECT_TRUE(objects[2]->activeSelf());
    activate->readFromTemporaryData = false;
    activate->UpdateFromUserData();
    EXPECT_TRUE(objects[1]->activeSelf());
    EXPECT_FALSE(objects[2]->activeSelf());
}

TEST_F(BoundComponentsTest, ActivateFromUserDataShowsOnlyTheStoredPositionAndKeepsStateOnABadValue) {
    auto* list = Inactive("List");
    auto* activate = list->AddComponent<ActivateFromUserData>();
    std::vector<engine::SceneObject*> objects;
    for (const char* n : {"A", "B", "C"}) {
        objects.push_back(h.Create(n, canvas));
        activate->objects.emplace_back(objects.back());
    }
    activate->key = "Eleccion";
    // Writes the active states as digits in list order, so "010" means that only B is shown and
    // one comparison covers all three objects.
    auto active = [&] {
        std::string s;
        for (auto* o : objects)
            s += o->activeSelf() ? '1' : '0';
        return s;
    };
    UserDataManager::SetValueForKey("Eleccion", "1");
    list->SetActive(true);
    EXPECT_EQ(active(), "010");
    UserDataManager::SetValueForKey("Eleccion", "5");
    // Switching off and on makes the component read the new value through its enable step, without
    // a direct update call.
    list->SetActive(false);
    list->SetActive(true);
    EXPECT_EQ(active(), "000") << "refreshed on enable; a position past the list hides all";
    UserDataManager::RemoveKey("Eleccion");
    activate->UpdateFromUserData();
    // The starting state was "000", so the first object can only have been switched on by this
    // refresh.
    EXPECT_EQ(active(), "100") << "a missing key reads as 0";
    UserDataManager::SetValueForKey("Eleccion", "uno");
    activate->UpdateFromUserData();
    EXPECT_EQ(active(), "100") << "not a whole number: the refresh stops, nothing changes";
    // Reading "uno" as 0 would leave the same "100", so the logged message is what tells a stopped
    // refresh from one that chose position 0.
    EXPECT_TRUE(
        engine::Log::Contains("ActivateFromUserData: the value of 'Eleccion' is not a whole number."));
}

TEST_F(BoundComponentsTest, ComparisonAgainstANamedTopicActivatesItsTargetOnTheFirstFrame) {
    struct Case {
        EComparsion comparsion;
        const char* stored; // null: missing
        bool active;
    };
    // All cases compare with 3. LowerThan includes equality, so a stored "3" activates the target,
    // while GreatherThan is strict and "3" does not. A missing key counts as 0, and since 0 is
    // below 3 the target is shown.
    for (const Case& c :
         {Case{EComparsion::LowerThan, "0", true}, Case{EComparsion::LowerThan, "3", true},
          Case{EComparsion::LowerThan, "4", false}, Case{EComparsion::LowerThan, nullptr, true},
          Case{EComparsion::GreatherThan, "4", true}, Case{EComparsion::GreatherThan, "3", false},
          Case{EComparsion::Equal, "3", true}, Case{EComparsion::Equal, "2", false}}) {
        auto topic = UserDataManager::GetLessonTopic(2, 7);
        // The topic outlives a round, so it is emptied first; otherwise the missing case would
        // read the "4" stored just before it.
        topic->extra_info.clear();
        if (c.stored) topic->SetValueForKey("Puntos", c.stored);
        // New objects in each round, because the component decides on its first frame.
        auto* holder = h.Create("Holder", canvas);
        auto* target = h.Create("Target", canvas);
        auto* cmp = holder->AddComponent<ActivateFromUserDataComparsion>();
        cmp->specificLessonId = 2;
        cmp->specificTopicId = 7;
        cmp->key = "Puntos";
        cmp->value = 3;
        cmp->comparsion = c.comparsion;
        cmp->target = engine::Ref<engine::SceneObject>(target);
        h.StepFrames(1);
        EXPECT_EQ(target->activeSelf(), c.active)
            << static_cast<int>(c.comparsion) << " " << (c.stored ? c.stored : "(missing)");
        // With a target set, the object that carries the component is left alone.
        EXPECT_TRUE(holder->activeSelf());
    }
    // The current screen's topic is never read, and no lesson 0 is added to the user's record.
    MakeScreen(4, 1)->lessonTopic().SetValueForKey("Puntos", "9");
    auto* self = h.Create("Self", canvas);
    // No target is set, so the component switches the object it sits on. The value 5 lies between
    // the 0 it should read and the 9 in the screen's topic, which it should not.
    auto* cmp = self->AddComponent<ActivateFromUserDataComparsion>();
    cmp->key = "Puntos";
    cmp->value = 5;
    h.StepFrames(1);
    EXPECT_FALSE(self->activeSelf()) << "its own object, with 0 read";
    EXPECT_FALSE(UserDataManager::tempUserData().lessonsDict.ContainsKey(0));
}

TEST_F(BoundComponentsTest, KeyPresenceShowsObjectsAndUnlocksControlsOnTheFirstFrame) {
    UserDataManager::SetValueForKey("Usuario.Foto", "x");
    struct Case {
        std::string key;
        bool present;
    };
    // An empty key counts as absent, so it gives the same results as a key that was never stored.
    for (const Case& c : {Case{"Usuario.Foto", true}, Case{"Usuario.Nada", false}, Case{"", false}}) {
        auto* shown = h.Create("Shown", canvas);
        // Without a target the component shows or hides its own object; the holder below covers
        // the case with one.
        shown->AddComponent<ActivateFromKeyPresenceInUserData>()->key = c.key;
        auto* holder = h.Create("Holder", canvas);
        auto* target = h.Create("Target", canvas);
        // The target and both buttons start in the opposite of the expected state, so a component
        // that does nothing fails the test.
        target->SetActive(!c.present);
        auto* other = holder->AddComponent<ActivateFromKeyPresenceInUserData>();
        other->key = c.key;
        other->target = engine::Ref<engine::SceneObject>(target);
        auto* on = h.Create("On", canvas);
        auto* onButton = on->AddComponent<engine::Button>();
        onButton->interactable = !c.present;
        on->AddComponent<InteractableFromKeyPresenceInUserData>()->key = c.key;
        auto* off = h.Create("Off", canvas);
        auto* offButton = off->AddComponent<engine::Button>();
        offButton->interactable = c.present;
        // The mirror image of the component above: the button is unlocked while the key is absent
        // and locked once it is present.
        off->AddComponent<NonInteractableFromKeyPresenceInUserData>()->key = c.key;
        h.StepFrames(1);
        EXPECT_EQ(shown->activeSelf(), c.present) << c.key;
        EXPECT_EQ(target->activeSelf(), c.present) << c.key;
        EXPECT_TRUE(holder->activeSelf());
        EXPECT_EQ(onButton->interactable, c.present) << c.key;
        EXPECT_EQ(offButton->interactable, !c.present) << c.key;
    }
}

TEST_F(BoundComponentsTest, ToggleGroupShowsTheStoredChoice) {
    auto* groupObj = h.Create("Group", canvas);
    auto* group = groupObj->AddComponent<engine::ToggleGroup>();
    std::vector<engine::Toggle*> toggles;
    // Kept apart from the group and inactive, so that the list of toggles is complete before the
    // binder first reads the key.
    auto* binder = Inactive("Binder");
    auto* set = binder->AddComponent<SetToggleGoupFromUserData>();
    set->key = "Meta";
    for (const char* n : {"T0", "T1", "T2"}) {
        auto* t = h.Create(n, groupObj)->AddComponent<engine::Toggle>();
        t->SetGroup(group);
        t->SetIsOn(false);
        toggles.push_back(t);
        set->toggles.emplace_back(t);
    }
    // Starts from "100", so the later "001" shows two things: the stored toggle went on and the
    // first one went off.
    toggles[0]->SetIsOn(true);
    auto on = [&] {
        std::string s;
        for (auto* t : toggles)
            s += t->isOn() ? '1' : '0';
        return s;
    };
    UserDataManager::SetValueForKey("Meta", "2");
    binder->SetActive(true);
    EXPECT_EQ(on(), "001");
    // Three toggles make 0 to 2 the valid positions, so 3 is the first one past the end and -1
    // lies before the start. Both must leave the choice as it was.
    UserDataManager::SetValueForKey("Meta", "3");
    set->UpdateFromUserData();
    EXPECT_EQ(on(), "001") << "a position outside the list switches nothing";
    UserDataManager::SetValueForKey("Meta", "-1");
    set->UpdateFromUserData();
    EXPECT_EQ(on(), "001");
    // The dictionary still holds "-1", which switches nothing, so the move to the second toggle
    // can only come from the topic.
    MakeScreen(5, 5)->lessonTopic().SetValueForKey("Meta", "1");
    set->UpdateFromUserData();
    EXPECT_EQ(on(), "010") << "on a lesson screen, its topic";
}

TEST_F(BoundComponentsTest, ThePhotoShowsANewTextureWhenStored) {
    auto* o = Inactive("Photo");
    auto* image = o->AddComponent<engine::RawImage>();
    auto* set = o->AddComponent<SetRawImageTextureFromUserData>();
    set->key = "Usuario.Foto";
    set->rawImage = engine::Ref<engine::RawImage>(image);
    UserDataManager::RemoveKey("Usuario.Foto");
    o->SetActive(true);
    EXPECT_FALSE(image->texture) << "no photo: nothing shown, nothing thrown";
    // A user who took no photo has the key, empty: no picture, and no complaint in the log.
    UserDataManager::SetValueForKey("Usuario.Foto", "");
    // Empties the captured log, so the check for silence below covers this one update and not the
    // earlier read of a missing key.
    engine::Log::ClearCapture();
    set->UpdateFromUserData();
    EXPECT_FALSE(image->texture);
    EXPECT_TRUE(engine::Log::Captured().empty());

    // The picture goes through the stored form and back. The size must match exactly, while the
    // green of 200 only has to stay above 150, which leaves room for small colour changes on the
    // way.
    UserDataManager::SetTexture2DForKey("Usuario.Foto",
                                        engine::Texture(32, 24, engine::Color32{20, 200, 40, 255}));
    set->UpdateFromUserData();
    ASSERT_TRUE(image->texture);
    EXPECT_EQ(image->texture->Width(), 32);
    EXPECT_GT(image->texture->GetPixel(16, 12).g, 150);
    auto first = image->texture;
    set->UpdateFromUserData();
    EXPECT_NE(image->texture, first) << "a new texture each time";

    UserDataManager::SetValueForKey("Usuario.Foto", "bm90IGEgcGljdHVyZQ==");
    // The texture from the last good update is still set, and a failed read must not clear it.
    set->UpdateFromUserData();
    EXPECT_NE(image->texture, nullptr) << "a damaged picture leaves the one shown";
}

TEST_F(BoundComponentsTest, TextsAndMunicipalitiesGoBothWays) {
    auto* o = Inactive("Name");
    auto* text = o->AddComponent<engine::Text>();
    text->text = "del texto";
    o->AddComponent<SetUserDataFromText>()->key = "Usuario.Nombre";
    // This component works in the other direction: enabling it writes the text on the object into
    // the dictionary.
    o->SetActive(true);
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Nombre", ""), "del texto");
    // The field is added after the first write, to an object already active, so the component has
    // to find it at the time of the update and not only when it is enabled.
    auto* field = AddField(o);
    field->SetText("Ana");
    o->GetComponent<SetUserDataFromText>()->UpdateUserData();
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Nombre", ""), "Ana") << "the field's text wins";

    // The hook supplies the list of names, so the valid positions here are 0 to 2 and a stored "2"
    // means "Omoa".
    UserDataHooks::municipalities = [] { return std::vector<std::string>{"La Ceiba", "Tela", "Omoa"}; };
    auto* town = Inactive("Town");
    auto* townText = town->AddComponent<engine::Text>();
    auto* townField = AddField(town);
    auto* get = town->AddComponent<GetMunicipalityForText>();
    get->key = "Usuario.Municipio";
    UserDataManager::SetValueForKey("Usuario.Municipio", "2");
    town->SetActive(true);
    EXPECT_EQ(townText->text, "Omoa");
    EXPECT_EQ(townField->text(), "Omoa");
    // One position past the end and one before the start; the name already shown stays in both
    // cases.
    for (const char* outside : {"3", "-1"}) {
        UserDataManager::SetValueForKey("Usuario.Municipio", outside);
        get->UpdateFromUserData();
        EXPECT_EQ(townText->text, "Omoa") << outside;
    }
    // Unlike ActivateFromUserData, this reader does not take a missing key as 0, which would have
    // shown "La Ceiba".
    UserDataManager::RemoveKey("Usuario.Municipio");
    get->UpdateFromUserData();
    EXPECT_EQ(townText->text, "Omoa") << "a missing key changes nothing, not even to the first";
}

TEST_F(BoundComponentsTest, SetUserDataStoresOnTheFirstFrameAndSavesOnlyWhenAsked) {
    std::vector<UserData> saved;
    // Takes the place of the real save and keeps a copy of each record, so the test sees the user
    // as it was when the save was asked for.
    UserDataHooks::saveUserData = [&](const UserData& u) { saved.push_back(u); };
    auto* a = h.Create("A", canvas)->AddComponent<SetUserData>();
    a->dataKey = "Usuario.Nombre";
    a->value = "Rosa";
    auto* b = h.Create("B", canvas)->AddComponent<SetUserData>();
    b->dataKey = "Demo.Visto";
    b->value = "1";
    b->save = true;
    EXPECT_FALSE(UserDataManager::ContainsKey("Demo.Visto")) << "not before the first frame";
    h.StepFrames(1);
    EXPECT_EQ(UserDataManager::GetStringForkey("Demo.Visto", ""), "1");
    // Only b asks for a save, so a second entry would mean that a saved too.
    ASSERT_EQ(saved.size(), 1u);
    // A save hands over the whole user record. The name stored by a, which did not ask to save, is
    // therefore in it, and the key "Usuario.Nombre" arrives as first_name.
    EXPECT_EQ(saved[0].first_name, "Rosa");
}

TEST_F(BoundComponentsTest, PressesDragsAndDropsStoreWhereTheyBelong) {
    auto* button = h.Create("Button", canvas)->AddComponent<ButtonEffectSetUserData>();
    button->key = "Eleccion";
    button->value = "2";
    engine::PointerEventData e;
    button->OnPointerDown(e);
    EXPECT_EQ(UserDataManager::GetStringForkey("Eleccion", ""), "2") << "no screen: the dictionary";

    // Nothing on a topic without a screen: a warning, and the dictionary stays as it is.
    auto* drop = h.Create("Drop", canvas)->AddComponent<DropEffectSetUserData>();
    // For this component the key is the name of the dropped object and only the value is set here,
    // so dropping "Moneda" stores "ahorro" under "Moneda".
    drop->valueForDroppedObjectKey = "ahorro";
    auto* coin = h.Create("Moneda", canvas);
    auto* bill = h.Create("Billete", canvas);
    e.pointerDrag = engine::Ref<engine::SceneObject>(coin);
    drop->OnDrop(e);
    EXPECT_FALSE(UserDataManager::ContainsKey("Moneda"));
    EXPECT_TRUE(engine::Log::Contains("DropEffectSetUserData: no lesson screen to store 'Moneda' in."));

    // From here on a lesson screen is current, so the same components store in its topic instead
    // of the dictionary.
    LessonTopic& topic = MakeScreen(6, 3)->lessonTopic();
    button->value = "1";
    button->OnPointerDown(e);
    EXPECT_EQ(topic.GetStringForkey("Eleccion", ""), "1");
    // The press above changed the topic only; the dictionary keeps the "2" from the press made
    // before there was a screen.
    EXPECT_EQ(UserDataManager::GetStringForkey("Eleccion", ""), "2");
    // The flag sends the value to the dictionary even while a lesson screen is current, and the
    // topic keeps its "1".
    button->temporary = true;
    button->value = "0";
    button->OnPointerDown(e);
    EXPECT_EQ(UserDataManager::GetStringForkey("Eleccion", ""), "0");
    EXPECT_EQ(topic.GetStringForkey("Eleccion", ""), "1");

    // The event still carries the coin from the drop that was refused earlier; with a screen
    // present the same drop is now stored.
    drop->OnDrop(e);
    e.pointerDrag = engine::Ref<engine::SceneObject>(bill);
    drop->OnDrop(e);
    EXPECT_EQ(topic.GetStringForkey("Moneda", ""), "ahorro");
    EXPECT_EQ(topic.GetStringForkey("Billete", ""), "ahorro");

    auto* dropInt = h.Create("DropInt", canvas)->AddComponent<DropEffectSetIntUserData>();
    dropInt->key = "Cantidad";
    // The number is kept as text, sign included, like the other values in a topic.
    dropInt->value = -3;
    // The message carries no pointer event, so the component must manage without a dragged object:
    // its key and value are both fixed settings.
    engine::SendMessage(dropInt->gameObject(), "OnDrop", engine::Receiver::Required);
    EXPECT_EQ(topic.GetStringForkey("Cantidad", ""), "-3") << "also on the message a target sends";

    auto* home = h.Create("Home", canvas);
    auto* jar = h.Create("Jar", canvas);
    auto* item = h.Create("Item", home);
    auto* drag = item->AddComponent<DragEffectSetUserData>();
    drag->key = "Arrastrado";
    drag->value = "si";
    // The drag counts only if the item has another parent at its end than at its beginning. This
    // first one goes from home to home and stores nothing.
    drag->OnBeginDrag(e);
    drag->OnEndDrag(e);
    EXPECT_FALSE(topic.ContainsKey("Arrastrado")) << "back where it began";
    drag->OnBeginDrag(e);
    // Changing the parent between begin and end stands in for a target that takes the item.
    item->SetParent(jar, true);
    drag->OnEndDrag(e);
    EXPECT_EQ(topic.GetStringForkey("Arrastrado", ""), "si");
}

TEST_F(BoundComponentsTest, SavingOfflineWritesTheUsersFileAndStartsNoSynchronisation) {
    TovraApp::Initialize(false);
    int syncs = 0;
    TovraApp::hooks().syncUserCache = [&] { ++syncs; };
    // The identity number becomes part of the cache file's name, so it has to be stored before the
    // save.
    UserDataManager::SetValueForKey("Usuario.NumeroIdentidad", "0801199912345");
    auto* set = h.Create("Save", canvas)->AddComponent<SetUserData>();
    set->dataKey = "Usuario.Nombre";
    set->value = "Rosa";
    set->save = true;
    h.StepFrames(1);
    // Files are written in the background; without this wait the check for the file could run too
    // early.
    engine::Files::WaitForWrites();
    EXPECT_TRUE(std::filesystem::exists(h.dataDir() + "/userDataCache_0801199912345.db"));
    EXPECT_EQ(syncs, 0);
}

TEST_F(BoundComponentsTest, ADragByPointerStoresOnlyWhenATargetTookTheItem) {
    // Two coins, a jar that takes them and a spot that takes nothing, on a lesson screen.
    auto element = [](const char* name, float x, const std::string& components) {
        // Builds the scene text of one element, 120 units wide and at the same height as the
        // others. The positions used below, 200, 400, 640 and 1000, are at least 200 apart, so no
        // two elements overlap and a pointer at one centre touches just that element.
        return std::string(R"({"name": ")") + name + R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0],
            "anchoredPosition": [)" +
               std::to_string(x) + R"(, 400], "sizeDelta": [120, 120]},
            "components": [)" +
               components + "]}";
    };
    const std::string coin =
        R"({"type": "engine.ui.Image"}, {"type": "engine.ui.CanvasGroup"}, {"type": "DraggeableItem"})";
    ASSERT_TRUE(h.LoadSceneText(
        R"({"objects": [{"name": "Canvas", "components": [{"type": "engine.ui.Canvas"}], "children": [)" +
        element("Jar", 1000, R"({"type": "engine.ui.Image"}, {"type": "DropTarget"},
                 {"type": "DropEffectSetUserData", "settings": {"valueForDroppedObjectKey": "alcancia"}})") +
        "," + element("Spot", 640, R"({"type": "engine.ui.Image"})") + "," +
        element(
            "Moneda", 200,
            coin + R"(, {"type": "DragEffectSetUserData", "settings": {"key": "Arrastre", "value": "si"}})") +
        "," + element("Billete", 400, coin) + "]}]}"));
    LessonTopic& topic = MakeScreen(3, 4)->lessonTopic();
    h.StepFrames(1);
    auto centre = [&](const char* path) {
        return *engine::testing::ScriptRunner::ScreenPointOf(h.Find(path));
    };
    // Presses at a, moves to b in five equal steps and releases there. Each injected state gets
    // its own frame, so that press, movement and release are seen one after another; the last step
    // already reaches b, so the release adds no movement.
    auto drag = [&](engine::Vector2 a, engine::Vector2 b) {
        engine::Input::InjectPointer(a, true);
        h.StepFrames(1);
        for (int i = 1; i <= 5; ++i) {
            engine::Input::InjectPointer(engine::Vector2::Lerp(a, b, i / 5.0f), true);
            h.StepFrames(1);
        }
        engine::Input::InjectPointer(b, false);
        h.StepFrames(1);
    };
    // The jar stays in place, so its centre is read once, while each coin's position is read just
    // before its own drag.
    const engine::Vector2 jar = centre("Canvas/Jar");
    drag(centre("Canvas/Moneda"), centre("Canvas/Spot"));
    EXPECT_FALSE(topic.ContainsKey("Arrastre")) << "dropped on nothing: sent back, nothing stored";
    // Looking the coin up again under the canvas relies on the failed drop having put it back
    // there.
    drag(centre("Canvas/Moneda"), jar);
    EXPECT_EQ(topic.GetStringForkey("Arrastre", ""), "si");
    drag(centre("Canvas/Billete"), jar);
    // The drop of the first coin stored two values: "Arrastre" by the coin's own drag component
    // and "Moneda" by the jar. The note has no drag component of that kind, so its drop leaves
    // only the jar's entry.
    EXPECT_EQ(topic.GetStringForkey("Moneda", ""), "alcancia");
    EXPECT_EQ(topic.GetStringForkey("Billete", ""), "alcancia");
}

// A registration starts from the defaults: nothing of the user held before is kept.
TEST_F(BoundComponentsTest, ANewUserStartsFromTheDefaultsWithNothingOfThePreviousOne) {
    UserDataManager::SetValueForKey("Usuario.NumeroIdentidad", "0801199012345");
    UserDataManager::SetValueForKey("Usuario.Contrasena", "clave");
    UserDataManager::SetValueForKey("Usuario.Id", "77");
    UserDataManager::SetValueForKey("Cerdo.ColorAccesorio2", "5");
    ASSERT_TRUE(
        h.LoadSceneText(R"({"objects": [{"name": "Registro", "components": [{"type": "StartNewUser"}]}]})"));
    // StartNewUser has no settings and gets no call; being in the loaded scene for a frame is
    // enough for it to reset the user.
    h.StepFrames(1);
    // The fallback "?" separates an absent key from an empty one: getting "" means that the key
    // exists with empty text. The user's id, in contrast, must be gone altogether.
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.NumeroIdentidad", "?"), "");
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.Contrasena", "?"), "");
    EXPECT_FALSE(UserDataManager::ContainsKey("Usuario.Id"));
    // Back to the default "0" from the "5" stored above, so values that are not empty by default
    // are reset as well.
    EXPECT_EQ(UserDataManager::GetStringForkey("Cerdo.ColorAccesorio2", "?"), "0");
    // This test never stored a birth date, so the placeholder date comes from the defaults.
    EXPECT_EQ(UserDataManager::GetStringForkey("Usuario.FechaDeNacimiento", "?"), "00/00/0000");
}
