/*
 * Lists the user files on the device as pending or accepted and shows whether there is a
 * connection. Enabling the panel makes it the current one, connects its message text to the
 * cache's progress lines and calls Refresh. Refresh starts a connectivity check and rebuilds both
 * lists from the files themselves; the check's answer later sets the toggle and the button and
 * initializes the app.
 */
#include "backend/TovraSaveCacheUI.h"

#include "backend/TovraCommunications.h"
#include "core/TovraApp.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Tovra::Framework::Managers {

TOVRA_REGISTER_TYPE(TovraSaveCacheUI, "Tovra.Framework.Managers.TovraSaveCacheUI");

namespace {

engine::Ref<TovraSaveCacheUI>& Held() {
    static engine::Ref<TovraSaveCacheUI> held;
    return held;
}

// "userDataCache_123.db" shows as "user_123.db".
void SetText(engine::Text* label, const std::string& text) {
    if (label) label->text = text;
}

std::string ShownName(std::string fileName) {
    const std::string marker = "DataCache";
    if (auto at = fileName.find(marker); at != std::string::npos) fileName.erase(at, marker.size());
    return fileName;
}

} // namespace

void TovraSaveCacheUI::Register(engine::TypeBuilder<TovraSaveCacheUI>& t) {
    t.Base<engine::Component>();
    t.Setting("connectedTogle", &TovraSaveCacheUI::connectedTogle);
    t.Setting("notSynchedLabel", &TovraSaveCacheUI::notSynchedLabel);
    t.Setting("synchedLabel", &TovraSaveCacheUI::synchedLabel);
    t.Setting("message", &TovraSaveCacheUI::message);
    t.Setting("syncButton", &TovraSaveCacheUI::syncButton);
    t.Message("Refresh", &TovraSaveCacheUI::Refresh);
    // The sync button's click action finds the method by this text, so the two must change
    // together.
    t.Message("ManualSynch", &TovraSaveCacheUI::ManualSynch);
    t.Message("InternetConnectionOKDelegate", &TovraSaveCacheUI::InternetConnectionOKDelegate);
    t.Message("InternetConnectionFailedDelegate", &TovraSaveCacheUI::InternetConnectionFailedDelegate);
}

TovraSaveCacheUI* TovraSaveCacheUI::Current() {
    return Held().get();
}

void TovraSaveCacheUI::OnEnable() {
    Held() = engine::Ref<TovraSaveCacheUI>(this);
    if (auto* cache = TovraSaveCache::Instance())
        cache->ui = engine::WhileAlive(this, [](TovraSaveCacheUI& ui, const std::string& line) {
            if (ui.message) ui.message->text += line;
        });
    Refresh();
}

// Another panel may have been enabled since: if A was current and then B, destroying A must leave
// B in place.
void TovraSaveCacheUI::OnDestroy() {
    if (Held().get() == this) Held().Reset();
}

void TovraSaveCacheUI::Refresh() {
    if (!gameObject() || !gameObject()->activeInHierarchy()) return;
    StartRoutine(TovraCommunications::CheckInternetConnection(
                     engine::WhileAlive(this, &TovraSaveCacheUI::InternetConnectionOKDelegate),
                     engine::WhileAlive(this, &TovraSaveCacheUI::InternetConnectionFailedDelegate)),
                 "CheckInternetConnection");
    // This also wipes earlier progress lines. A pass calls Refresh before it logs its closing
    // line, so that line stays readable.
    SetText(notSynchedLabel.get(), "");
    SetText(synchedLabel.get(), "");
    SetText(message.get(), "");
    std::string notSynched, synched;
    const std::string& dir = engine::AppData::Path();
    for (const std::string& fileName : engine::Files::List(dir, "*.db")) {
        auto text = engine::Files::Read(dir + "/" + fileName);
        auto doc = text ? engine::JsonValue::Parse(*text) : std::nullopt;
        // An unreadable file, invalid JSON and a missing "user_json" object all end as a null
        // user, and so in the damaged branch below.
        const engine::JsonValue* user = doc && doc->IsObject() ? doc->Find("user_json") : nullptr;
        if (!user || !user->IsObject()) {
            // A learner's file that cannot be read waits for an adult: it is shown, never passed over.
            notSynched += ShownName(fileName) + " (dañado)\n";
            continue;
        }
        const engine::JsonValue* idCode = user->Find("id_code");
        const engine::JsonValue* modifiedAt = user->Find("modified_at");
        std::string code = idCode ? idCode->AsString() : std::string();
        // The synchronisation pass skips these identity codes too, so such a file would never
        // leave the pending list.
        if (code.empty() || code == "0") continue;
        // Only the user's modified_at decides, not the state of the lessons: code "45" with an
        // empty or absent modified_at is pending, with any text in it accepted.
        bool pending = !modifiedAt || modifiedAt->AsString().empty();
        (pending ? notSynched : synched) += ShownName(fileName) + "\n";
    }
    SetText(notSynchedLabel.get(), notSynched);
    SetText(synchedLabel.get(), synched);
}

void TovraSaveCacheUI::ManualSynch() {
    UserDataManager::SaveUserData();
}

// Runs for each successful check, so every Refresh can lead to another TovraApp::Initialize call.
void TovraSaveCacheUI::InternetConnectionOKDelegate() {
    if (connectedTogle) connectedTogle->SetIsOn(true);
    if (syncButton) syncButton->interactable = true;
    TovraApp::Initialize(true);
}

void TovraSaveCacheUI::InternetConnectionFailedDelegate() {
    if (connectedTogle) connectedTogle->SetIsOn(false);
    if (syncButton) syncButton->interactable = false;
    TovraApp::Initialize(false);
}

} // namespace Tovra::Framework::Managers
