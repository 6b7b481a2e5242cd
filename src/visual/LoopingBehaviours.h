#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/device/Screen.h"
#include "engine/tween/Tween.h"

#include <vector>

// Endless decorative motion for scene objects, and two layout helpers that scenes carry as data.

// Pulses the local scale between two sizes on a sine wave.
class SineScale : public engine::Component {
public:
    float speed = 1;
    engine::Vector3 minScale{1, 1, 1};
    engine::Vector3 maxScale{1, 1, 1};
    float time = 0;

    static void Register(engine::TypeBuilder<SineScale>& t);

protected:
    void Start() override;
    void Update() override;

private:
    void Step();
};

// Rocks its UI rectangle about z between two angles, 2 s each way, in-out-sine, endlessly.
class RotateLoop : public engine::Component {
public:
    float minRotation = 0;
    float maxRotation = 0;

    static void Register(engine::TypeBuilder<RotateLoop>& t);

protected:
    void Start() override;
};

// Spins in its own axes at `speed` degrees a second.
class AutoRotate : public engine::Component {
public:
    engine::Vector3 speed{0, 40, 0};

    static void Register(engine::TypeBuilder<AutoRotate>& t);

protected:
    void Update() override;
};

// A flip-book: shows one of its sheets at a time, the next every frameDelay seconds.
class SheetAnimator : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> sheets;
    float frameDelay = 0.25f;

    int currentFrame() const { return frame_; }
    static void Register(engine::TypeBuilder<SheetAnimator>& t);

protected:
    void OnEnable() override;

private:
    engine::Routine Animate();
    void Show(int index);
    int frame_ = 0;
};

// Watches the screen's size and the device's orientation every CheckDelay seconds.
class FlexGrid : public engine::Component {
public:
    Quarn::Framework::Delegates::SimpleDelegate<> OnResolutionChange;
    Quarn::Framework::Delegates::SimpleDelegate<> OnOrientationChange;

    static inline float CheckDelay = 0.5f;
    static inline engine::Vector2 resolution;
    static inline engine::DeviceOrientation orientation = engine::DeviceOrientation::Unknown;
    static inline bool isAlive = true;

    static void Register(engine::TypeBuilder<FlexGrid>& t);

protected:
    void OnEnable() override;

private:
    engine::Routine CheckForChange();
};

// The end of a transform tween, as data for the scenes.
class TweenTransform : public engine::Component {
public:
    engine::Vector3 endPosition;
    engine::Vector3 endRotation;
    engine::Vector3 endScale;

    static void Register(engine::TypeBuilder<TweenTransform>& t);
};

// A marker the scenes carry on texts that size themselves.
class FitToTextSize : public engine::Component {
public:
    static void Register(engine::TypeBuilder<FitToTextSize>& t);
};
