#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

// A rectangle of the given size (before the transform's scale), centred at the offset.
class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1, 1};

    static void Register(TypeBuilder<BoxCollider2D>& t);

protected:
    std::array<float, 2> ShapeParameters() const override { return {size.x, size.y}; }
    b2Fixture* CreateFixture(b2Body& body, Vector2 center, float angle, Vector2 scale) override;
};

} // namespace engine
