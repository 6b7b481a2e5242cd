/*
 * Runs the plaza as a chain of routines, with StoreChosen as the link between them. StartRound
 * shows a set of shops; a luxury leads to another StartRound, a necessity to StartDroppingGame,
 * whose countdown in RunCountdown then starts the next round, or the bonus round once no necessity
 * is left. The routines stop at a shared gate, the ready flag, which is cleared before a narration
 * and opened again by SetReady. Money left, luxuries bought and necessities used up decide between
 * the hospital, game over and the win.
 */
#include "minigames/plaza/MinigameManager.h"

#include "core/SceneLoading.h"
#include "minigames/plaza/Building.h"
#include "minigames/plaza/HudManagerPlazaTentacion.h"
#include "minigames/plaza/ObjectDropper.h"
#include "minigames/plaza/Player.h"
#include "minigames/plaza/PlazaMoney.h"
#include "minigames/plaza/PlazaRandom.h"
#include "screens/HUD.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StoredSettings.h"
#include "engine/core/World.h"
#include "engine/fx/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(MinigameManager, "Quarn.Tovra.Minigames.PlazaTentacion.MinigameManager");

namespace {
// Bounds what AddDroppingTimer can reach; the starting time from objectDropperTime is not clamped
// to it.
constexpr float kMaxCountdown = 20;
}

void MinigameManager::Register(engine::TypeBuilder<MinigameManager>& t) {
    t.Base<engine::Component>();
    t.Setting("player", &MinigameManager::player);
    t.Setting("totalMoney", &MinigameManager::totalMoney);
    t.Setting("luxuryItemsToHospital", &MinigameManager::luxuryItemsToHospital);
    t.Setting("objectDropperTime", &MinigameManager::objectDropperTime);
    t.Setting("moneyText", &MinigameManager::moneyText);
    t.Setting("timer", &MinigameManager::timer);
    t.Setting("minigameHUD", &MinigameManager::minigameHUD);
    t.Setting("timerHolder", &MinigameManager::timerHolder);
    t.Setting("objectDropper", &MinigameManager::objectDropper);
    t.Setting("hudManager", &MinigameManager::hudManager);
    t.Setting("necessityBuildings", &MinigameManager::necessityBuildings);
    t.Setting("luxuryBuildings", &MinigameManager::luxuryBuildings);
    t.Setting("hospitalBuilding", &MinigameManager::hospitalBuilding);
    t.Setting("buildingSpawnPositions", &MinigameManager::buildingSpawnPositions);
    t.Setting("gameAudios", &MinigameManager::gameAudios);
    t.Setting("fanfare", &MinigameManager::fanfare);
    t.Setting("correctEffect", &MinigameManager::correctEffect);
    t.Setting("incorrectEffect", &MinigameManager::incorrectEffect);
    t.Setting("buildingCreatedEffect", &MinigameManager::buildingCreatedEffect);
    t.Setting("gyroscopeTutorialClip", &MinigameManager::gyroscopeTutorialClip);
    // Messages are found by these strings, so renaming a method must leave its string as it is,
    // above all for SetReady, without which the routines stay at the gate.
    t.Message("SetReady", &MinigameManager::SetReady);
    t.Message("RestartGame", &MinigameManager::RestartGame);
    t.Message("HideMinigameHUD", &MinigameManager::HideMinigameHUD);
}

// Halves round away from zero: 9.4 gives ":09" and 12.5 gives ":13".
std::string MinigameManager::FormatCountdown(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, ":%02ld", std::lround(seconds));
    return buf;
}

// Far from the total a step covers a tenth of the distance, near it a fixed 1, and the last 2 are
// jumped so the display lands exactly. With a total of 40, 100 goes to 94, 50 goes to 49 and 42
// goes to 40. A display at or below the total is left alone, so it does not count up.
float MinigameManager::StepDisplayMoney(float shown, int total) {
    if (shown <= static_cast<float>(total)) return shown;
    const float d = shown - static_cast<float>(total);
    if (d <= 2) return static_cast<float>(total);
    if (d <= 10) return shown - 1;
    return shown - 0.1f * d;
}

// The source is made on first use and then shared by the clips played here. The result is null
// when there is no game object to put it on.
engine::AudioSource* MinigameManager::cachedAudio() {
    if (!_cachedAudio && gameObject())
        _cachedAudio = engine::Ref<engine::AudioSource>(engine::SilentAudioSource(*gameObject()));
    return _cachedAudio.get();
}

void MinigameManager::PlayClip(const EnhancedAudioClip& clip) {
    StartRoutine(clip.CueIn(cachedAudio()));
}

// The flow here asks for 0, 3, 4, 5, 7, 8 and 9, so the scene needs at least ten entries.
void MinigameManager::PlayGameAudio(int index) {
    if (index < 0 || index >= static_cast<int>(gameAudios.size())) {
        // A missing narration would leave the gate shut for good; say which one.
        engine::Log::Error("MinigameManager: no narration " + std::to_string(index) + " in gameAudios.");
        return;
    }
    PlayClip(gameAudios[static_cast<std::size_t>(index)]);
}

void MinigameManager::Awake() {
    MonoSingleton::Awake();
    spawnedBuildings.clear();
    spawnedBuildingIndexes.clear();
    // Starting level with totalMoney leaves the counter at rest until DecreaseMoney lowers the
    // total.
    displayMoney = static_cast<float>(totalMoney);
    if (auto* hud = minigameHUD.get()) hud->SetActive(true);
}

void MinigameManager::Start() {
    if (auto* holder = timerHolder.get()) holder->SetActive(false);
    currentState = EMiniGameState::DRAGGING_STATE;
    ShowMoney();
    if (auto* p = player.get()) p->transform().localScale = {0.01f, 0.01f, 1};
    StartRoutine(StartRound(0));
    if (auto* hud = minigameHUD.get()) hud->SetActive(true);
    if (auto* hud = ::Tovra::Framework::HUD::Find()) {
        if (auto* cont = hud->continueButton.get())
            cont->onClick.AddListener(engine::WhileAlive(this, &MinigameManager::HideMinigameHUD));
        if (auto* repeat = hud->repeatButton.get()) {
            // The repeat button loses its earlier listeners, so a press runs RestartGame alone;
            // the continue button keeps its own and gets one more.
            repeat->onClick.RemoveAllListeners();
            repeat->onClick.AddListener(engine::WhileAlive(this, &MinigameManager::RestartGame));
        }
    }
    roundSteps = 1;
    // The gate is shut before the narration starts. In the other order, a SetReady brought by the
    // narration could be wiped out and the first round would wait forever.
    ready = false;
    PlayGameAudio(0);
}

void MinigameManager::Update() {
    switch (currentState) {
    // The money display moves in this state alone; an amount spent just before the falling phase
    // finishes counting down after it.
    case EMiniGameState::DRAGGING_STATE:
        RunMoneyCounter();
        break;
    case EMiniGameState::FALLING_OBJECT_STATE:
        RunCountdown();
        break;
    case EMiniGameState::SICK_STATE:
        break;
    }
}

void MinigameManager::ShowMoney() {
    if (auto* label = moneyText.get())
        label->text = PlazaMoneyText(static_cast<long>(std::trunc(displayMoney)));
}

void MinigameManager::RunMoneyCounter() {
    if (displayMoney <= static_cast<float>(totalMoney)) return;
    displayMoney = StepDisplayMoney(displayMoney, totalMoney);
    ShowMoney();
}

void MinigameManager::RunCountdown() {
    // The state is already the falling one while the character is still respawning; the clock
    // stands still until that respawn completes.
    if (!droppingGameReady) return;
    if (auto* w = engine::World::Current()) w->KeepAwake(); // the countdown runs every frame
    const float dt = engine::Time::deltaTime();
    objectDropperTimer -= dt;
    // Adds up over successive falling phases, whereas objectDropperTimer is set anew by
    // StartDroppingGame.
    accumulatedTime += dt;
    if (auto* label = timer.get()) label->text = FormatCountdown(objectDropperTimer);
    if (objectDropperTimer > 0) return;
    // Shut before narration 4, so the round started below waits for it as well as for its own
    // delay of one second.
    ready = false;
    PlayGameAudio(4);
    if (auto* dropper = objectDropper.get()) dropper->droppingEnabled = false;
    if (auto* holder = timerHolder.get()) holder->SetActive(false);
    currentState = EMiniGameState::DRAGGING_STATE;
    if (auto* p = player.get()) {
        engine::Tween::Scale(p->transform(), {0, 0, 0}, 1).SetEase(engine::Ease::InBack);
        p->SetDraggingPhase(true);
    }
    droppingGameReady = false;
    // StoreChosen erases each necessity bought, so an empty list means that the last one has been
    // used.
    if (necessityBuildings.empty())
        StartRoutine(StartBonusRound(1));
    else
        StartRoutine(StartRound(1));
}

void MinigameManager::AddDroppingTimer(float timeToAdd) {
    // 19 plus 3 stops at 20, and 1 minus 2 stops at 0, which ends the phase at the next countdown
    // step.
    objectDropperTimer = std::clamp(objectDropperTimer + timeToAdd, 0.0f, kMaxCountdown);
}

engine::Routine MinigameManager::WaitUntilReady() {
    co_await engine::WaitUntil([this] { return ready; });
}

// A missing slot is logged and gives the origin, so the building still appears.
engine::Vector3 MinigameManager::SpawnPosition(std::size_t i) const {
    if (i < buildingSpawnPositions.size())
        if (auto* slot = buildingSpawnPositions[i].get()) return slot->transform().position();
    engine::Log::Error("MinigameManager: no building spawn position " + std::to_string(i) + ".");
    return {};
}

// Both records are emptied at once while the buildings are still animating out. Callers use the
// result to wait for that animation only when something was there; references to objects already
// gone do not count.
bool MinigameManager::ClearBuildings() {
    bool any = false;
    for (auto it = spawnedBuildings.rbegin(); it != spawnedBuildings.rend(); ++it) {
        if (auto* obj = it->get()) {
            any = true;
            if (auto* b = obj->GetComponent<Building>()) b->AnimateOut();
        }
    }
    spawnedBuildings.clear();
    spawnedBuildingIndexes.clear();
    return any;
}

// With 30 left, a necessity at 35 and a luxury at 20, the answer is false for necessities alone
// and true for all buildings.
bool MinigameManager::AffordableOnShow(bool necessityOnly) const {
    for (const auto& ref : spawnedBuildings) {
        auto* obj = ref.get();
        auto* b = obj ? obj->GetComponent<Building>() : nullptr;
        if (!b || (necessityOnly && !b->necessityBuilding)) continue;
        if (b->productPrice <= totalMoney) return true;
    }
    return false;
}

void MinigameManager::SetPlayerSickLook(bool sick) {
    auto* p = player.get();
    if (!p) return;
    if (auto* anim = p->GetComponent<engine::Animator>()) anim->SetBool("Sick", sick);
    if (sick) return;
    sickColorTween.Kill(false);
    if (auto* sr = p->GetComponent<engine::SpriteRenderer>()) sr->color = engine::Color::White();
}

// The checks go in a fixed order after the old buildings are cleared: bonus round finished,
// hospital due, then a normal set. The first two return early, so a normal set appears only when
// neither applies.
engine::Routine MinigameManager::StartRound(float delay) {
    co_await engine::Seconds(delay);
    co_await WaitUntilReady();
    if (ClearBuildings()) co_await engine::Seconds(2);
    if (bonusRound) {
        if (auto* hud = hudManager.get()) hud->ShowGameWon();
        PlayClip(fanfare);
        co_return;
    }
    // hospitalShown lets this happen once per game, since luxuryBought is not lowered afterwards
    // and would keep the condition true.
    if (!hospitalShown && luxuryBought >= luxuryItemsToHospital) {
        if (auto* p = player.get()) {
            p->Respawn();
            p->SetDraggingPhase(true);
            if (auto* sr = p->GetComponent<engine::SpriteRenderer>()) {
                engine::Ref<engine::SpriteRenderer> r(sr);
                sickColorTween = engine::Tween::Colour(
                                     sr, [r] { return r ? r->color : engine::Color(); },
                                     [r](engine::Color c) {
                                         if (auto* s = r.get()) s->color = c;
                                     },
                                     engine::Color(0, 1, 0, 1), 3)
                                     .SetEase(engine::Ease::Linear);
            }
        }
        co_await engine::Seconds(1);
        if (auto* p = player.get())
            if (auto* anim = p->GetComponent<engine::Animator>()) anim->SetBool("Sick", true);
        // Awaited directly, because PlayGameAudio only starts a clip and the hospital would appear
        // without waiting for it. The else branch is there to log the missing entry.
        if (gameAudios.size() > 5)
            co_await gameAudios[5].CueIn(cachedAudio());
        else
            PlayGameAudio(5);
        SpawnHospital();
        hospitalShown = true;
        playerSick = true;
        // No narration is started after this, so the round that StoreChosen begins from the
        // hospital waits until SetReady is called.
        ready = false;
        co_return;
    }
    // roundSteps starts at 1 and grows by one per necessity, so the third shop joins after three
    // necessities have been bought.
    co_await ShowBuildingOptions(roundSteps >= 4 ? 3 : 2, false);
    co_await engine::Seconds(2);
    // An affordable luxury does not save the game: without a necessity within reach there is no
    // way on to the falling phase. A set that could not be spawned ends here too.
    if (!AffordableOnShow(true)) {
        co_await engine::Seconds(1);
        if (auto* hud = hudManager.get()) hud->ShowGameOver();
        PlayGameAudio(9);
        co_return;
    }
    // Cleared only when the next set is up; until then StoreChosen treats a choice as the
    // hospital's.
    if (playerSick) {
        playerSick = false;
        SetPlayerSickLook(false);
    }
    co_await WaitUntilReady();
    if (auto* p = player.get()) {
        p->Respawn();
        p->SetDraggingPhase(true);
    }
}

// A normal set gets exactly one necessity place. Draws may give luxuries first, but once a
// necessity is placed the rest are luxuries, and the last place is forced to be one if none came
// before. For three places, draws of 0.7 and 0.3 give luxury, necessity, luxury.
engine::Routine MinigameManager::ShowBuildingOptions(int count, bool onlyLuxury) {
    const int n = std::clamp(count, 2, 3);
    bool necessitySpawned = false;
    lastLuxuryIndex = -1;
    // One place goes to the necessity, so a normal set of n needs n - 1 luxury templates.
    if (static_cast<int>(luxuryBuildings.size()) + 1 < n) {
        engine::Log::Error("Not enough buildings");
        co_return;
    }
    for (int i = 0; i < n; ++i) {
        const bool luxury = onlyLuxury || necessitySpawned || (i < n - 1 && PlazaRandom::Value() > 0.5f);
        if (!luxury) necessitySpawned = true;
        SpawnBuilding(luxury, SpawnPosition(static_cast<std::size_t>(i)));
        co_await engine::Seconds(0.3);
    }
}

void MinigameManager::SpawnBuilding(bool luxury, engine::Vector3 position) {
    auto& list = luxury ? luxuryBuildings : necessityBuildings;
    if (list.empty()) {
        engine::Log::Error(std::string("MinigameManager: no ") + (luxury ? "luxury" : "necessity") +
                           " building left to show.");
        return;
    }
    const int size = static_cast<int>(list.size());
    int index = PlazaRandom::Range(0, size);
    if (luxury) {
        // With a single template there is nothing else to draw: repeating it beats drawing forever.
        while (lastLuxuryIndex >= 0 && index == lastLuxuryIndex && size > 1)
            index = PlazaRandom::Range(0, size);
        // Kept from one spawn to the next and reset for each set. A normal set has at most two
        // luxuries, so comparing with the last one is enough to keep them apart, even with the
        // necessity between them.
        lastLuxuryIndex = index;
    }
    engine::SceneObject* obj = engine::Instantiate(list[static_cast<std::size_t>(index)]);
    if (!obj) return;
    obj->transform().SetPosition(position);
    obj->transform().localRotation = engine::Quaternion();
    AddSpawned(obj, index);
}

void MinigameManager::SpawnHospital() {
    engine::SceneObject* obj = engine::Instantiate(hospitalBuilding);
    if (!obj) return;
    obj->transform().SetPosition(SpawnPosition(2));
    obj->transform().localRotation = engine::Quaternion();
    // The 0 is not used to erase a template: StartRound sets playerSick straight after this call,
    // and StoreChosen then returns before its lookup.
    AddSpawned(obj, 0);
}

// The index is the template's place in its list at this moment. Erasing a template shifts the
// later ones, so the recorded indexes hold only for the current set; ClearBuildings drops them
// before new ones are added.
void MinigameManager::AddSpawned(engine::SceneObject* obj, int index) {
    if (auto* b = obj->GetComponent<Building>()) b->AnimateIn();
    spawnedBuildings.emplace_back(obj);
    spawnedBuildingIndexes[obj] = index;
    PlayClip(buildingCreatedEffect);
}

// Takes no money itself; DecreaseMoney does that separately. While the character is sick a choice
// just starts the next round and counts as neither kind. Otherwise the template is erased so it is
// not offered again, and a building unknown to the index map erases nothing.
void MinigameManager::StoreChosen(engine::SceneObject* building) {
    auto* b = building ? building->GetComponent<Building>() : nullptr;
    engine::Log::Info("Selected: " + (b ? b->productName : std::string()));
    if (playerSick) {
        StartRoutine(StartRound(0));
        return;
    }
    auto found = spawnedBuildingIndexes.find(building);
    const int index = found == spawnedBuildingIndexes.end() ? -1 : found->second;
    auto removeAt = [index](std::vector<engine::TemplateRef>& list) {
        if (index >= 0 && index < static_cast<int>(list.size())) list.erase(list.begin() + index);
    };
    if (b && b->necessityBuilding) {
        roundSteps += 1;
        removeAt(necessityBuildings);
        StartRoutine(StartDroppingGame());
    } else {
        // With the default limit of 3, the third luxury makes the round started below bring the
        // hospital.
        luxuryBought += 1;
        removeAt(luxuryBuildings);
        StartRoutine(StartRound(0));
    }
}

// The first time, the buildings leave before the tutorial clip and narration 3 play; the later
// ClearBuildings then finds nothing and its two seconds are skipped. In later phases that second
// call does the clearing.
engine::Routine MinigameManager::StartDroppingGame() {
    co_await WaitUntilReady();
    if (!fallingObjectsInstructionsShown) {
        ready = false;
        fallingObjectsInstructionsShown = true;
        ClearBuildings();
        co_await gyroscopeTutorialClip.CueIn(cachedAudio());
        PlayGameAudio(3);
    }
    objectDropperTimer = objectDropperTime;
    if (auto* holder = timerHolder.get()) holder->SetActive(true);
    currentState = EMiniGameState::FALLING_OBJECT_STATE;
    if (ClearBuildings()) co_await engine::Seconds(2);
    co_await WaitUntilReady();
    if (auto* dropper = objectDropper.get()) dropper->droppingEnabled = true;
    if (auto* p = player.get()) {
        // The countdown is released by the end of the respawn, so the time it takes is not charged
        // to the player.
        p->Respawn().OnComplete(
            engine::WhileAlive(this, [](MinigameManager& m) { m.droppingGameReady = true; }));
        p->SetDraggingPhase(false);
    }
}

engine::Routine MinigameManager::StartBonusRound(float delay) {
    co_await engine::Seconds(delay);
    co_await WaitUntilReady();
    co_await ShowBuildingOptions(3, true);
    // Any affordable building counts here, as the set is all luxuries. When there is none, nothing
    // could be chosen, so the game is won at once.
    if (!AffordableOnShow(false)) {
        co_await engine::Seconds(1);
        if (gameAudios.size() > 8)
            co_await gameAudios[8].CueIn(cachedAudio());
        else
            PlayGameAudio(8);
        if (auto* hud = hudManager.get()) hud->ShowGameWon();
        PlayClip(fanfare);
        co_return;
    }
    ready = false;
    PlayGameAudio(7);
    co_await WaitUntilReady();
    co_await engine::Seconds(2);
    // Makes the StartRound that follows the next choice show the won panel instead of another set.
    bonusRound = true;
    if (auto* p = player.get()) {
        p->Respawn();
        p->SetDraggingPhase(true);
    }
}

void MinigameManager::RestartGame() {
    SceneFades::FadeOut(0.25f);
    // The name is stored before the load, as afterwards the active scene would be the loader
    // itself.
    engine::StoredSettings::SetString("SceneToLoad", engine::SceneManager::ActiveSceneName());
    engine::SceneManager::LoadScene("Loader");
}

void MinigameManager::HideMinigameHUD() {
    if (auto* hud = minigameHUD.get()) hud->SetActive(false);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
