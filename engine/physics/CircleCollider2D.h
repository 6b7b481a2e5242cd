#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

// A circle of the radius (times the larger of the transform's x and y scale), centred at the offset.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    static void Register(TypeBuilder<CircleCollider2D>& t);

protected:
    std::array<float, 2> ShapeParameters() const override { return {radius, 0}; }
    b2Fixture* CreateFixture(b2Body& body, Vector2 center, float angle, Vector2 scale) override;
};

} // namespace engine
