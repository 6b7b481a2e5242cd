#pragma once

#include "audio/EnhancedAudioClip.h"
#include "core/MonoSingleton.h"
#include "minigames/plaza/EMiniGameState.h"

#include "engine/core/Template.h"
#include "engine/tween/TweenHandle.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class AudioSource;
class Text;
} // namespace engine

namespace Quarn::Tovra::Minigames::PlazaTentacion {

class Player;
class ObjectDropper;
class HudManagerPlazaTentacion;

// The flow of the temptation plaza: option sets of shops, the falling phase after a necessity, the
// sickness after too many luxuries, the bonus round and the two endings.
class MinigameManager : public Quarn::Framework::Utils::MonoSingleton<MinigameManager> {
public:
    engine::Ref<Player> player;
    int totalMoney = 0;
    int luxuryItemsToHospital = 3;
    float objectDropperTime = 10;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<engine::Text> timer;
    engine::Ref<engine::SceneObject> minigameHUD;
    engine::Ref<engine::SceneObject> timerHolder;
    engine::Ref<ObjectDropper> objectDropper;
    engine::Ref<HudManagerPlazaTentacion> hudManager;
    std::vector<engine::TemplateRef> necessityBuildings;
    std::vector<engine::TemplateRef> luxuryBuildings;
    engine::TemplateRef hospitalBuilding;
    std::vector<engine::Ref<engine::SceneObject>> buildingSpawnPositions;
    std::vector<EnhancedAudioClip> gameAudios;
    EnhancedAudioClip fanfare;
    EnhancedAudioClip correctEffect;
    EnhancedAudioClip incorrectEffect;
    EnhancedAudioClip buildingCreatedEffect;
    EnhancedAudioClip gyroscopeTutorialClip;

    bool draggingPlayer = false;
    float accumulatedTime = 0;
    bool ready = true;
    bool playerSick = false;
    bool bonusRound = false;

    void StoreChosen(engine::SceneObject* building);
    void AddDroppingTimer(float timeToAdd);
    void DecreaseMoney(int quantity) { totalMoney -= quantity; }
    void SetReady() { ready = true; }
    void SwichState(EMiniGameState newState) { currentState = newState; }
    void RestartGame();
    void HideMinigameHUD();

    engine::AudioSource* cachedAudio();
    // Starts one of the narrations of gameAudios; an index the scene did not fill is logged.
    void PlayGameAudio(int index);
    void PlayClip(const EnhancedAudioClip& clip);

    // Read-only views of the run-time state, for the HUD texts and for tests.
    EMiniGameState CurrentState() const { return currentState; }
    float DisplayMoney() const { return displayMoney; }
    float RoundSteps() const { return roundSteps; }
    float ObjectDropperTimer() const { return objectDropperTimer; }
    bool DroppingGameReady() const { return droppingGameReady; }
    int LuxuryBought() const { return luxuryBought; }
    bool HospitalShown() const { return hospitalShown; }
    const std::vector<engine::Ref<engine::SceneObject>>& SpawnedBuildings() const { return spawnedBuildings; }

    // ":00": a colon and the seconds rounded to a whole number of at least two digits.
    static std::string FormatCountdown(float seconds);
    // One frame of the money display counting down to the money left.
    static float StepDisplayMoney(float displayMoney, int totalMoney);

    static void Register(engine::TypeBuilder<MinigameManager>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Routine StartRound(float delay);
    engine::Routine StartDroppingGame();
    engine::Routine StartBonusRound(float delay);
    engine::Routine ShowBuildingOptions(int count, bool onlyLuxury);
    engine::Routine WaitUntilReady();

    void RunMoneyCounter();
    void RunCountdown();
    void ShowMoney();
    void SpawnBuilding(bool luxury, engine::Vector3 position);
    void SpawnHospital();
    void AddSpawned(engine::SceneObject* building, int index);
    // Animates out every building on show, from the last to the first; true when there was one.
    bool ClearBuildings();
    bool AffordableOnShow(bool necessityOnly) const;
    void SetPlayerSickLook(bool sick);
    engine::Vector3 SpawnPosition(std::size_t i) const;

    bool droppingGameReady = false;
    int luxuryBought = 0;
    bool hospitalShown = false;
    float displayMoney = 0;
    float roundSteps = 1;
    float objectDropperTimer = 0;
    EMiniGameState currentState = EMiniGameState::DRAGGING_STATE;
    std::vector<engine::Ref<engine::SceneObject>> spawnedBuildings;
    std::map<const engine::SceneObject*, int> spawnedBuildingIndexes;
    int lastLuxuryIndex = -1;
    bool fallingObjectsInstructionsShown = false;
    engine::Ref<engine::AudioSource> _cachedAudio;
    // The turn to green of the sickness, stopped when the sickness ends so it cannot tint the
    // character after it was made white again.
    engine::TweenHandle sickColorTween;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
