/*
 * Derives world position, rotation and scale on demand by recursing through the parents. Only
 * local values are stored, so nothing needs refreshing when a parent moves, but each query costs a
 * walk to the root.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"

namespace engine {

Transform* Transform::parent() const {
    auto* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

Vector3 Transform::position() const {
    auto* p = parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 pos) {
    auto* p = parent();
    localPosition = p ? p->InverseTransformPoint(pos) : pos;
}

Quaternion Transform::rotation() const {
    auto* p = parent();
    return p ? p->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion q) {
    auto* p = parent();
    // Undoes the parent's rotation on the left, mirroring the order in rotation().
    localRotation = p ? p->rotation().Inverse() * q : q;
}

Vector3 Transform::lossyScale() const {
    auto* p = parent();
    return p ? Vector3::Scale(p->lossyScale(), localScale) : localScale;
}

Vector3 Transform::TransformPoint(Vector3 pt) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), pt);
}

Vector3 Transform::InverseTransformPoint(Vector3 pt) const {
    // Reverses TransformPoint step by step: with position 10, no rotation and scale 2, x = 16
    // becomes (16 - 10) / 2 = 3.
    Vector3 local = rotation().Inverse() * (pt - position());
    Vector3 s = lossyScale();
    // An axis scaled to zero has no inverse and yields 0.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(local.x, s.x), div(local.y, s.y), div(local.z, s.z)};
}

} // namespace engine
