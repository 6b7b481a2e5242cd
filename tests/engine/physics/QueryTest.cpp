/*
 * Runs 2D ray and point queries, spring joints and pointer events against small worlds built
 * through the PhysicsTest fixture. The query tests compare tables of expected object names with
 * what each query finds, with triggers included and then left out. The joint tests step the world
 * and check where the bodies settle. The pointer tests turn world points into screen points
 * through the camera, inject them as presses, moves and releases, and step a frame after each so
 * that the event is handled before the next one. A recording component on the collider then shows
 * which callbacks arrived and in what order.
 */
#include "PhysicsFixture.h"

#include "engine/device/Input.h"
#include "engine/physics/SpringJoint2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvents.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace engine;
using ::testing::ElementsAre;

TEST_F(PhysicsTest, RaysAndPointsFindTheCollidersThere) {
    // Near spans x 2.5 to 3.5, so a ray along y 0 enters it at 2.5. Its z of 1 plays no part in
    // the planar queries but decides where the slanted camera ray further down crosses it.
    Wall("Near", {3, 0}, {1, 1})->transform().localPosition.z = 1;
    Wall("Far", {6, 0}, {1, 2});
    // A trigger between Near and Far, from x 4.25 to 4.75. It reaches y 2, higher than the walls
    // beside it, so a point at y 1.9 finds the sensor alone.
    Wall("Sensor", {4.5f, 0}, {0.5f, 4}, true);
    auto* round = h.Create("Round");
    round->transform().localPosition = {0, 5, 0};
    round->transform().localScale = {2, 2, 1};
    round->AddComponent<CircleCollider2D>()->radius = 0.5f; // radius 1 once scaled
    // Over spans y 0.1 to 1.1: it overlaps the upper part of Far (y -1 to 1) but stays clear of
    // the rays along y 0. Its z of -1 puts it in front of Far for a camera looking along +z.
    auto* over = Wall("Over", {6, 0.6f}, {1, 1});
    over->transform().localPosition.z = -1;

    // The last field is the expected distance in world units, not a multiple of the direction's
    // length: both {1, 0} and {5, 0} reach Near at 2.5. A ray that starts inside a collider
    // reports 0.
    struct RayCase {
        const char* what;
        Vector2 origin, direction;
        float distance;
        const char* hit; // null: none
        float at;
    } rays[] = {
        {"nearest first", {0, 0}, {1, 0}, 100, "Near", 2.5f},
        {"direction need not be unit", {0, 0}, {5, 0}, 100, "Near", 2.5f},
        {"too short", {0, 0}, {1, 0}, 2, nullptr, 0},
        {"endless", {0, 0}, {1, 0}, INFINITY, "Near", 2.5f},
        {"starting inside", {3, 0.2f}, {1, 0}, 100, "Near", 0},
        {"zero length inside", {6, -0.8f}, {0, 0}, 0, "Far", 0},
        {"zero length outside", {0, 0}, {0, 0}, 0, nullptr, 0},
        {"circle from below", {0, 0}, {0, 1}, 10, "Round", 4},
        {"nothing that way", {0, 0}, {-1, 0}, 100, nullptr, 0},
    };
    for (auto& r : rays) {
        SCOPED_TRACE(r.what);
        RaycastHit2D hit = Physics2D::Raycast(r.origin, r.direction, r.distance);
        // A miss has no collider to look at, so the case ends before the checks that dereference
        // it.
        if (!r.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.collider->gameObject()->name, r.hit);
        EXPECT_NEAR(hit.distance, r.at, 1e-3f);
        // The expected x is the origin plus the unit direction times the distance: for {5, 0} that
        // is 0 + 5/5 * 2.5 = 2.5. The 1e-9 floor avoids 0/0 for the zero direction, where the hit
        // point must equal the origin.
        EXPECT_NEAR(hit.point.x, r.origin.x + r.direction.x / std::max(1e-9f, r.direction.Magnitude()) * r.at,
                    1e-3f);
    }
    std::vector<std::string> along;
    for (auto& hit : Physics2D::RaycastAll({0, 0}, {1, 0}, 100))
        along.push_back(hit.collider->gameObject()->name);
    // Ordered by entry distance: 2.5, 4.25, 5.5. The order in which the walls were created is
    // Near, Far, Sensor, so this also shows that the hits are sorted.
    EXPECT_THAT(along, ElementsAre("Near", "Sensor", "Far"));
    // The normal points out of the face that was hit, back towards the start of the ray.
    EXPECT_NEAR(Physics2D::Raycast({0, 0}, {1, 0}).normal.x, -1, 1e-4f);

    struct PointCase {
        Vector2 p;
        std::vector<std::string> found;
    } points[] = {
        {{3.4f, 0.4f}, {"Near"}},     {{3.6f, 0.4f}, {}}, {{0.9f, 5}, {"Round"}}, {{0, 6.2f}, {}},
        {{6, 0.7f}, {"Over", "Far"}}, // the nearer to the camera first
        {{4.5f, 1.9f}, {"Sensor"}},
    };
    // The vectors are compared whole, so both the order and the absence of extra colliders count.
    // For example (0.9, 5) lies within the scaled radius 1 of Round, while (0, 6.2) is 1.2 from
    // its centre.
    for (auto& pc : points) {
        std::vector<std::string> names;
        for (auto* c : Physics2D::OverlapPointAll(pc.p))
            names.push_back(c->gameObject()->name);
        EXPECT_EQ(names, pc.found) << pc.p.x << "," << pc.p.y;
    }
    // The single-result query must agree with the first entry of the list above.
    EXPECT_EQ(Physics2D::OverlapPoint({6, 0.7f})->gameObject(), over);
    EXPECT_TRUE(over->GetComponent<BoxCollider2D>()->OverlapPoint({6.4f, 0.9f}));

    // A camera's ray meets each collider in its own plane: the nearest along the ray wins.
    struct Ray3 {
        // Here z matters. Going from z -10 along +z, Over is 9 away and Far 10, so a limit of 5
        // reaches neither. The slanted ray needs 1.1 times its direction to get to z 1, which
        // gives y -0.7 + 1.1 = 0.4, inside Near.
        Vector3 origin, direction;
        float distance;
        const char* hit;
    } rays3[] = {
        {{6, 0.7f, -10}, {0, 0, 1}, INFINITY, "Over"}, // z -1 before z 0
        {{6, -0.7f, -10}, {0, 0, 1}, INFINITY, "Far"},
        {{6, 0.7f, -10}, {0, 0, 1}, 5, nullptr}, // not far enough to reach either
        {{6, 0.7f, 0.5f}, {0, 0, -1}, INFINITY, "Far"},
        {{3.4f, -0.7f, -10}, {0, 1, 10}, INFINITY, "Near"}, // slanted, reaching z 1 at y 0.4
        {{0, 0, -10}, {1, 0, 0}, INFINITY, nullptr},        // never crosses a collider's plane
    };
    for (auto& r : rays3) {
        RaycastHit2D hit = Physics2D::GetRayIntersection(r.origin, r.direction, r.distance);
        // Both sides map a miss to "none", so a null name is never turned into a string and a
        // failure prints readable text.
        EXPECT_EQ(hit ? hit.collider->gameObject()->name : std::string("none"), r.hit ? r.hit : "none")
            << r.origin.x << "," << r.origin.y << "," << r.origin.z;
    }

    // With triggers left out, the point inside the sensor finds nothing and the ray keeps only
    // Near and Far. The setting is static, so it is switched back on before the next checks.
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::OverlapPoint({4.5f, 1.9f}), nullptr);
    EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {1, 0}, 100).size(), 2u);
    Physics2D::SetQueriesHitTriggers(true);

    // Queries see what code just made, moved or switched off, without waiting for a step.
    over->transform().localPosition = {-10, 0, 0};
    // No frame is stepped between the change and the query, here and in the two checks below, so
    // the query itself has to pick up the new state.
    EXPECT_EQ(Physics2D::OverlapPoint({-10, 0}), over->GetComponent<BoxCollider2D>());
    over->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({-10, 0}), nullptr);
    Wall("Late", {20, 20}, {1, 1});
    EXPECT_TRUE(Physics2D::OverlapPoint({20, 20}));
}

TEST_F(PhysicsTest, ASpringJointPullsItsBodyToTheTargetAndFollowsIt) {
    auto* held = Body("Held", {5, 0});
    // Without gravity the spring is the only pull on the body, so it should come to rest on the
    // point itself.
    held->GetComponent<Rigidbody2D>()->gravityScale = 0;
    // The target: a kinematic point holding a spring to the body, as a finger drag makes one.
    auto* point = h.Create("Attachment Point");
    // A kinematic body is not pushed by the joint's reaction, so the body comes to the point and
    // not the other way round.
    point->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    auto* spring = point->AddComponent<SpringJoint2D>();
    spring->connectedBody = held->GetComponent<Rigidbody2D>();
    spring->autoConfigureDistance = false;
    // A rest length of 0 makes the two positions coincide at rest, which the distance checks below
    // rely on.
    spring->distance = 0;
    spring->dampingRatio = 1;
    spring->frequency = 4;
    h.StepFrames(5);
    EXPECT_LT(Pos(held).x, 5) << "pulled towards the point";
    // Tracks the smallest x over the whole approach. The final position alone would not reveal a
    // swing past 0 that had already died out.
    float least = 5;
    for (int i = 0; i < 100; ++i) {
        h.StepFrames(1);
        least = std::min(least, Pos(held).x);
    }
    EXPECT_NEAR(Vector2::Distance(Pos(held), {0, 0}), 0, 0.05f);
    EXPECT_GT(least, -0.05f) << "critically damped: no swing past the target";
    point->transform().localPosition = {2, 3, 0};
    h.StepFrames(100);
    EXPECT_NEAR(Vector2::Distance(Pos(held), {2, 3}), 0, 0.05f);
    // Under gravity it hangs just below the point; once the point is gone it falls.
    held->GetComponent<Rigidbody2D>()->gravityScale = 1;
    // A spring sags by g / (2 * pi * frequency)^2. With g near 9.8 and 4 Hz that is about 0.016,
    // so the body rests near y 2.984, between the two bounds.
    h.StepFrames(100);
    EXPECT_LT(Pos(held).y, 3);
    EXPECT_GT(Pos(held).y, 2.95f);
    // The spring is a component of the point, so destroying the point removes the joint with it
    // and leaves the body to gravity.
    h.world().DestroyImmediate(point);
    h.StepFrames(20);
    EXPECT_LT(Pos(held).y, 2.3f);
}

TEST_F(PhysicsTest, ASpringWithoutConnectedBodyHoldsToAWorldPoint) {
    auto* bob = Body("Bob", {0, -2});
    auto* spring = bob->AddComponent<SpringJoint2D>();
    // With no connected body the anchor is a place in the world. The length is not set either: it
    // has to come from the starting gap between (0, -2) and (0, 0), which is 2.
    spring->connectedAnchor = {0, 0};
    spring->frequency = 0; // rigid: a pendulum of length 2
    h.StepFrames(10);
    bob->GetComponent<Rigidbody2D>()->AddImpulse({3, 0});
    h.StepFrames(40);
    EXPECT_NEAR(Vector2::Distance(Pos(bob), {0, 0}), 2, 0.02f);
    // A bob that never moved would pass the length check too; having risen shows that it swung.
    EXPECT_GT(Pos(bob).y, -2);
}

namespace {

// Records pointer callbacks by name in the order they arrive, so that a test can compare the whole
// sequence.
class Clicks : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IBeginDragHandler,
               public IDragHandler,
               public IEndDragHandler {
public:
    std::vector<std::string> log;
    void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
    void OnBeginDrag(PointerEventData&) override { log.push_back("begindrag"); }
    void OnDrag(PointerEventData&) override {
        // Runs of drag events collapse into one entry, which keeps the expected log independent of
        // the number of moves. back() needs a non-empty log, so some other callback has to come
        // first.
        if (log.back() != "drag") log.push_back("drag");
    }
    void OnEndDrag(PointerEventData&) override { log.push_back("enddrag"); }
};

} // namespace

TEST_F(PhysicsTest, PointerEventsReachWorldSpaceCollidersUnderTheMainCamera) {
    // Pointer state is static, so it is cleared here and again at the end to keep one test's
    // pointer out of the next.
    Input::Reset();
    Camera::SetScreenSize(1280, 800);
    auto* cam = h.Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {1, 0, -10};
    cam->AddComponent<Camera>();
    auto* target = Wall("Target", {3, 2}, {1, 1});
    auto* clicks = target->AddComponent<Clicks>();
    auto* back = Wall("Back", {3, 2}, {3, 3});
    // Back spans x 1.5 to 4.5 and y 0.5 to 3.5, so it surrounds Target on all sides but lies 2
    // further from the camera.
    back->transform().localPosition.z = 2;
    auto* behind = back->AddComponent<Clicks>();
    h.StepFrames(1);
    auto screen = [&](Vector2 world) {
        return Vector2(cam->GetComponent<Camera>()->WorldToScreenPoint(world));
    };
    auto click = [&](Vector2 at) {
        // Press and release get a frame each, so that both states are seen.
        Input::InjectPointer(at, true);
        h.StepFrames(1);
        Input::InjectPointer(at, false);
        h.StepFrames(1);
    };
    click(screen({3.3f, 2.3f}));
    EXPECT_THAT(clicks->log, ElementsAre("down", "up", "click"));
    EXPECT_TRUE(behind->log.empty()) << "the nearer collider takes the pointer";
    // x 4.3 is past Target's right edge at 3.5 but still within Back.
    click(screen({4.3f, 2}));
    EXPECT_THAT(behind->log, ElementsAre("down", "up", "click"));
    click(screen({-3, -3}));
    // The click on empty space adds nothing: both logs keep their three entries.
    EXPECT_EQ(clicks->log.size(), 3u);
    EXPECT_EQ(behind->log.size(), 3u);
    // A drag that starts on a collider stays with it wherever the pointer goes.
    clicks->log.clear();
    Vector2 from = screen({3, 2}), to = screen({-2, -2});
    Input::InjectPointer(from, true);
    h.StepFrames(1);
    // The first move already lands at world (2, 1.2), outside Target and over Back, yet the drag
    // events must still go to Target.
    for (int i = 1; i <= 5; ++i) {
        Input::InjectPointer(Vector2::Lerp(from, to, i / 5.0f), true);
        h.StepFrames(1);
    }
    Input::InjectPointer(to, false);
    h.StepFrames(1);
    // The release comes before the end of the drag, and a press that became a drag gives no click.
    EXPECT_THAT(clicks->log, ElementsAre("down", "begindrag", "drag", "up", "enddrag"));
    Input::Reset();
}

TEST_F(PhysicsTest, UnderAPerspectiveCameraThePointerMeetsThePlaneOfThePictures) {
    Input::Reset();
    Camera::SetScreenSize(1280, 800);
    auto* cam = h.Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {1, 0, -10};
    auto* camera = cam->AddComponent<Camera>();
    camera->orthographic = false;
    auto* target = Wall("Target", {3, 2}, {1, 1});
    auto* clicks = target->AddComponent<Clicks>();
    h.StepFrames(1);
    // The point is projected from z 0, the plane Target lies in. Under perspective the depth
    // changes the screen position, so the ray back from the camera at (1, 0, -10) has to slant to
    // meet the collider there.
    Vector2 at(camera->WorldToScreenPoint({3.3f, 2.3f, 0}));
    Input::InjectPointer(at, true);
    h.StepFrames(1);
    Input::InjectPointer(at, false);
    h.StepFrames(1);
    EXPECT_THAT(clicks->log, ElementsAre("down", "up", "click"));
    Input::Reset();
}
