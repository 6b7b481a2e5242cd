#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace engine {

TOVRA_REGISTER_TYPE(BoxCollider2D, "engine.physics.BoxCollider2D");

void BoxCollider2D::Register(TypeBuilder<BoxCollider2D>& t) {
    t.Base<Collider2D>();
    t.Setting("size", &BoxCollider2D::size);
}

b2Fixture* BoxCollider2D::CreateFixture(b2Body& body, Vector2 center, float angle, Vector2 scale) {
    // Box2D refuses degenerate polygons; a flattened box keeps a sliver of thickness.
    float hx = std::max(0.005f, size.x * scale.x * 0.5f);
    float hy = std::max(0.005f, size.y * scale.y * 0.5f);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy, {center.x, center.y}, angle);
    return AddShape(body, shape);
}

} // namespace engine
