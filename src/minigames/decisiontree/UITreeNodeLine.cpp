#include "minigames/decisiontree/UITreeNodeLine.h"

#include "engine/core/SceneObject.h"

#include <cmath>
#include <numbers>

namespace Quarn::Tovra::Minigames::DecisionesPeligrosas {

TOVRA_REGISTER_TYPE(UITreeNodeLine, "Quarn.Tovra.Minigames.DecisionesPeligrosas.UITreeNodeLine");

void UITreeNodeLine::Register(engine::TypeBuilder<UITreeNodeLine>& t) {
    t.Base<engine::Component>();
    t.Setting("parent", &UITreeNodeLine::parent);
    t.Setting("child", &UITreeNodeLine::child);
}

void UITreeNodeLine::SetNodes(engine::SceneObject* parentNode, engine::SceneObject* childNode) {
    parent = parentNode;
    child = childNode;
}

void UITreeNodeLine::Update() {
    // A node destroyed before its line (a reset destroys both in the same frame) leaves nothing to follow.
    if (!parent || !child) return;
    engine::Vector3 from = parent->transform().position();
    engine::Vector3 to = child->transform().position();
    if (from == to) return;
    engine::Vector3 d = to - from;
    transform().SetPosition(from + d * 0.5f);
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    transform().localScale.y = length * 0.25f;
    // The picture's up (+y) turned onto d: about z, since the tree lies in the z = 0 plane.
    float degrees = std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float> - 90.0f;
    transform().SetEulerAngles({0, 0, degrees});
}

} // namespace Quarn::Tovra::Minigames::DecisionesPeligrosas
