/*
 * Builds a Box2D circle at the given centre and passes it to AddShape; the angle is ignored since
 * turning a circle changes nothing.
 */
#include "engine/physics/CircleCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace engine {

TOVRA_REGISTER_TYPE(CircleCollider2D, "engine.physics.CircleCollider2D");

void CircleCollider2D::Register(TypeBuilder<CircleCollider2D>& t) {
    t.Base<Collider2D>();
    t.Setting("radius", &CircleCollider2D::radius);
}

b2Fixture* CircleCollider2D::CreateFixture(b2Body& body, Vector2 center, float, Vector2 scale) {
    b2CircleShape shape;
    shape.m_p = {center.x, center.y};
    // Radius 0.5 at scale (2, 3) gives 1.5.
    shape.m_radius = std::max(0.005f, radius * std::max(scale.x, scale.y));
    return AddShape(body, shape);
}

} // namespace engine
