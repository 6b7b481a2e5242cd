/*
 * Drives scene objects in three ways. SineScale and AutoRotate take a small step each frame,
 * scaled by the frame time; RotateLoop starts one endless tween and leaves the rest to the engine;
 * SheetAnimator and FlexGrid run routines that wait between steps. The per-object state lives in
 * each component, but FlexGrid's readings and its stop flag are static and shared by all its
 * instances. The last two classes only register themselves and their settings.
 */
#include "visual/LoopingBehaviours.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <cmath>

TOVRA_REGISTER_TYPE(SineScale, "SineScale");
TOVRA_REGISTER_TYPE(RotateLoop, "RotateLoop");
TOVRA_REGISTER_TYPE(AutoRotate, "AutoRotate");
TOVRA_REGISTER_TYPE(SheetAnimator, "SheetAnimator");
TOVRA_REGISTER_TYPE(FlexGrid, "FlexGrid");
TOVRA_REGISTER_TYPE(TweenTransform, "TweenTransform");
TOVRA_REGISTER_TYPE(FitToTextSize, "FitToTextSize");

// ---- SineScale ----

void SineScale::Register(engine::TypeBuilder<SineScale>& t) {
    t.Base<engine::Component>();
    t.Setting("speed", &SineScale::speed);
    t.Setting("minScale", &SineScale::minScale);
    t.Setting("maxScale", &SineScale::maxScale);
}

void SineScale::Start() {
    Step();
}

void SineScale::Update() {
    Step();
}

void SineScale::Step() {
    time += engine::Time::deltaTime();
    // Maps the sine from -1..1 to 0..1. At time 0 it gives 0.5, so a pulse between 1 and 2 begins
    // near 1.5; a full pulse takes 2π / speed seconds.
    float t = std::sin(time * speed) * 0.5f + 0.5f;
    // One t serves the three axes, so they pulse in step even when their ranges differ.
    transform().localScale = minScale + engine::Vector3::Scale(maxScale - minScale, {t, t, t});
}

// ---- RotateLoop ----

void RotateLoop::Register(engine::TypeBuilder<RotateLoop>& t) {
    t.Base<engine::Component>();
    t.Setting("minRotation", &RotateLoop::minRotation);
    t.Setting("maxRotation", &RotateLoop::maxRotation);
}

void RotateLoop::Start() {
    // The start angle must be set before the tween, which runs from the current rotation; the yoyo
    // then swings between the two angles.
    transform().SetLocalEulerAngles({0, 0, minRotation});
    // The tween turns the shorter way and dies with the object.
    engine::Tween::LocalRotate(transform(), {0, 0, maxRotation}, 2)
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo);
}

// ---- AutoRotate ----

void AutoRotate::Register(engine::TypeBuilder<AutoRotate>& t) {
    t.Base<engine::Component>();
    t.Setting("speed", &AutoRotate::speed);
}

void AutoRotate::Update() {
    // Scaling by the frame time keeps the pace independent of the frame rate: the default 40
    // degrees a second makes a full turn in 9 s.
    transform().Rotate(speed * engine::Time::deltaTime());
}

// ---- SheetAnimator ----

void SheetAnimator::Register(engine::TypeBuilder<SheetAnimator>& t) {
    t.Base<engine::Component>();
    t.Setting("sheets", &SheetAnimator::sheets);
    t.Setting("frameDelay", &SheetAnimator::frameDelay);
}

void SheetAnimator::OnEnable() {
    // Ends a routine left from an earlier enable; otherwise two of them would switch the same
    // sheets in turn. The new one begins again at sheet 0.
    StopRoutine("Animate");
    StartRoutine(Animate(), "Animate");
}

void SheetAnimator::Show(int index) {
    // The index is recorded even if that sheet's reference is empty; such a sheet is skipped and
    // the others are hidden.
    frame_ = index;
    for (int i = 0; i < static_cast<int>(sheets.size()); ++i)
        if (engine::SceneObject* s = sheets[static_cast<std::size_t>(i)].get()) s->SetActive(i == index);
}

engine::Routine SheetAnimator::Animate() {
    int i = 0;
    while (!sheets.empty()) {
        Show(i);
        co_await engine::Seconds(frameDelay);
        // The list may have been emptied during the wait, and the remainder below would then
        // divide by zero. With three sheets the index runs 0, 1, 2, 0.
        if (sheets.empty()) break;
        i = (i + 1) % static_cast<int>(sheets.size());
    }
}

// ---- FlexGrid ----

void FlexGrid::Register(engine::TypeBuilder<FlexGrid>& t) {
    t.Base<engine::Component>();
}

void FlexGrid::OnEnable() {
    StartRoutine(CheckForChange(), "CheckForChange");
}

engine::Routine FlexGrid::CheckForChange() {
    // Takes a first reading, so the loop compares with the real screen size and not with the
    // zero-initialised vector.
    resolution = {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
    orientation = engine::Screen::orientation();
    // The flag is static: setting it to false ends the loops of all instances, each after its
    // current wait.
    while (isAlive) {
        co_await engine::Seconds(CheckDelay);
        engine::Vector2 now{static_cast<float>(engine::Screen::width()),
                            static_cast<float>(engine::Screen::height())};
        if (now != resolution) resolution = now;
    }
}

// ---- data only ----

void TweenTransform::Register(engine::TypeBuilder<TweenTransform>& t) {
    t.Base<engine::Component>();
    t.Setting("endPosition", &TweenTransform::endPosition);
    t.Setting("endRotation", &TweenTransform::endRotation);
    t.Setting("endScale", &TweenTransform::endScale);
}

void FitToTextSize::Register(engine::TypeBuilder<FitToTextSize>& t) {
    t.Base<engine::Component>();
}
