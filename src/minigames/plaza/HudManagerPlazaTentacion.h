#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace engine {
class ParticleSystem;
class SceneObject;
class Text;
} // namespace engine

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// The two endings of the plaza: the game-over panel and the won panel with its confetti.
class HudManagerPlazaTentacion : public engine::Component {
public:
    engine::Ref<engine::SceneObject> gameoverPanel;
    engine::Ref<engine::SceneObject> gameWonPanel;
    engine::Ref<engine::Text> gameWonText;
    std::vector<engine::Ref<engine::ParticleSystem>> confettiParticles;

    void ShowGameOver();
    void ShowGameWon();
    void RestartScene();

    // The won text's format with "{0}" replaced by the seconds as a float prints by default (up to
    // seven significant digits).
    static std::string FormatWonText(const std::string& format, float seconds);

    static void Register(engine::TypeBuilder<HudManagerPlazaTentacion>& t);

protected:
    void Awake() override;

private:
    void ShowRepeat();
    // The scene text of gameWonText, kept so a second win formats it again rather than its result.
    std::string wonFormat;
    bool wonFormatKept = false;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
