/*
 * Gives a story picture its motion and its tap test. Start launches a float that renews itself leg
 * by leg around originalPos, while the selection squeeze works on scale alone, so the two can run
 * together. ContainsPoint reads the live position and scale and therefore follows both.
 */
#include "minigames/decisiontree/UITreeNode.h"

#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

#include <cmath>
#include <random>

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

TOVRA_REGISTER_TYPE(UITreeNode, "Quarn.Tovra.Minigames.DecisionesPeligrosas.UITreeNode");

namespace {
// One generator, seeded on first use, serves all nodes, so they drift differently.
float Uniform(float lo, float hi) {
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_real_distribution<float>(lo, hi)(gen);
}
} // namespace

void UITreeNode::Register(engine::TypeBuilder<UITreeNode>& t) {
    t.Base<engine::Component>();
    t.Setting("spriteName", &UITreeNode::spriteName);
    t.Message("AnimateSelection", &UITreeNode::AnimateSelection);
    t.Message("FinishAnimateSelection", &UITreeNode::FinishAnimateSelection);
    t.Message("AnimateFloat", &UITreeNode::AnimateFloat);
}

void UITreeNode::Awake() {
    children.clear();
    // Only a first guess: code that places the node later must set originalPos before Start begins
    // the float.
    originalPos = transform().position();
}

void UITreeNode::Start() {
    AnimateFloat();
}

void UITreeNode::SetSpriteImage(std::shared_ptr<engine::Asset> newSprite) {
    // Read before the move below empties newSprite.
    spriteName = newSprite ? newSprite->name : std::string();
    if (auto* r = GetComponent<engine::SpriteRenderer>()) r->sprite = std::move(newSprite);
}

void UITreeNode::AnimateSelection() {
    engine::Tween::Scale(transform(), {0.7f, 0.7f, 0.7f}, 0.5f)
        .SetEase(engine::Ease::OutSine)
        .OnComplete(engine::WhileAlive(this, &UITreeNode::FinishAnimateSelection));
}

void UITreeNode::FinishAnimateSelection() {
    engine::Tween::Scale(transform(), {1, 1, 1}, 2).SetEase(engine::Ease::OutElastic);
}

void UITreeNode::AnimateFloat() {
    // Measured from originalPos, not the present position, so legs never add up to a wander: from
    // x = 2.5 the target stays between 2 and 3.
    engine::Vector3 to = originalPos + engine::Vector3{Uniform(-0.5f, 0.5f), Uniform(-0.5f, 0.5f), 0};
    engine::Tween::Move(transform(), to, Uniform(3, 6))
        .SetEase(engine::Ease::InOutSine)
        .OnComplete(engine::WhileAlive(this, &UITreeNode::AnimateFloat));
}

bool UITreeNode::ContainsPoint(engine::Vector2 world) const {
    auto* r = GetComponent<engine::SpriteRenderer>();
    if (!r) return false;
    engine::Vector2 size = r->size();
    engine::Vector3 scale = transform().lossyScale();
    // The absolute value keeps the rectangle valid for a mirrored node.
    float w = size.x * std::fabs(scale.x), h = size.y * std::fabs(scale.y);
    engine::Vector3 p = transform().position();
    float left = p.x - r->pivot.x * w, bottom = p.y - r->pivot.y * h;
    return world.x >= left && world.x <= left + w && world.y >= bottom && world.y <= bottom + h;
}

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
