#pragma once

#include "core/MonoSingleton.h"

#include <memory>
#include <string>

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class Image;
class Text;
} // namespace engine

namespace Tovra::Framework {

// The bar of buttons over every lesson screen. The screen on show fills the buttons with its own
// actions; the HUD itself only unlocks them, with a sound, when the content asks.
class HUD : public Quarn::Framework::Utils::MonoSingleton<HUD> {
public:
    engine::Ref<engine::Button> exitButton;
    engine::Ref<engine::Button> helpButton;
    engine::Ref<engine::Button> toolboxButton;
    engine::Ref<engine::Image> titleBar;
    engine::Ref<engine::Text> titleLabel;
    engine::Ref<engine::Button> repeatButton;
    engine::Ref<engine::Button> continueButton;
    engine::Ref<engine::SceneObject> progressIcon;
    engine::Ref<engine::Button> exitPanel;
    std::shared_ptr<engine::AudioClip> enableButtonSFX;
    bool OrientationLandscape = true;

    // Accepted and not shown: the visible title is set through titleLabel.
    void SetTitle(const std::string&) {}

    void Done();
    void EnableHelp();
    void DisableHelp();
    void EnableRepeat();
    void ShowHelp() {}

    // The live HUD of the loaded scenes without making one when there is none.
    static HUD* Find();

    static void Register(engine::TypeBuilder<HUD>& t);

protected:
    void Start() override;

private:
    void PlayEnableSound();
    engine::AudioSource* Audio();
};

} // namespace Tovra::Framework
