/*
 * Checks how bodies move under gravity, forces, scaled time and moves made by code, against
 * figures that can be worked out by hand. Most tests use the fixture's harness, where one frame is
 * one 0.02 s step, so StepFrames(n) runs n steps. Two tests build a harness of their own at 60
 * frames a second, where 60 frames make 50 steps. Component settings are made first, then the
 * world is stepped, and positions and velocities are read back from the transform and the
 * Rigidbody2D.
 */
#include "PhysicsFixture.h"

#include "engine/core/World.h"

using namespace engine;

namespace {

// Box2D integrates velocity first: after n steps of dt a body dropped from rest has fallen
// g * dt^2 * n(n+1)/2, which tends to g t^2 / 2.
float Fallen(float g, float dt, int n) {
    // For g = 9.81, dt = 0.02 and n = 50 this is 9.81 * 0.0004 * 1275 = 5.0031, against 4.905 for
    // the continuous fall.
    return g * dt * dt * n * (n + 1) / 2;
}

} // namespace

TEST_F(PhysicsTest, BodiesFallByTheFormulaScaledByTheirGravityScaleAndKindOfBody) {
    struct Case {
        const char* name;
        RigidbodyType2D type;
        float gravityScale;
        float expectedFactor;
    } cases[] = {
        {"Normal", RigidbodyType2D::Dynamic, 1, 1}, {"Floating", RigidbodyType2D::Dynamic, 0, 0},
        {"Heavy", RigidbodyType2D::Dynamic, 2, 2},  {"Kinematic", RigidbodyType2D::Kinematic, 1, 0},
        {"Static", RigidbodyType2D::Static, 1, 0},
    };
    std::vector<SceneObject*> objects;
    float x = 0;
    for (auto& c : cases) {
        auto* o = Body(c.name, {x, 10});
        // Three units between unit boxes keep the bodies from touching, so each falls undisturbed.
        x += 3;
        o->GetComponent<Rigidbody2D>()->bodyType = c.type;
        o->GetComponent<Rigidbody2D>()->gravityScale = c.gravityScale;
        objects.push_back(o);
    }
    h.StepFrames(50); // one second of 0.02 s steps
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        float drop = 10 - Pos(objects[i]).y;
        EXPECT_NEAR(drop, cases[i].expectedFactor * Fallen(9.81f, 0.02f, 50), 1e-3f);
        // Within 2% of the continuous fall.
        EXPECT_NEAR(drop, cases[i].expectedFactor * 9.81f / 2, 0.1f * cases[i].expectedFactor + 1e-4f);
        EXPECT_NEAR(objects[i]->GetComponent<Rigidbody2D>()->velocity().y, -9.81f * cases[i].expectedFactor,
                    1e-3f);
    }
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesTheWorldAndOneResumesIt) {
    auto* o = Body("Ball", {0, 10});
    auto* rb = o->GetComponent<Rigidbody2D>();
    h.StepFrames(10);
    Vector2 at = Pos(o);
    float v = rb->velocity().y;
    Time::SetTimeScale(0);
    h.StepFrames(30);
    // Exact equality is right here: at scale 0 no step runs, so nothing is recomputed.
    EXPECT_EQ(Pos(o), at);
    EXPECT_EQ(rb->velocity().y, v);
    Time::SetTimeScale(1);
    h.StepFrames(1);
    EXPECT_LT(Pos(o).y, at.y);
    // Exactly one step of gravity, 0.1962, is added: the 30 frozen frames leave no time to catch
    // up on.
    EXPECT_NEAR(rb->velocity().y, v - 9.81f * 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, StepsFollowScaledTimeNotFrames) {
    // 60 Hz frames over 0.02 s steps: one second is 50 steps whatever the frame rate; half speed halves it.
    engine::testing::Harness::Options opt;
    // Unlike the fixture's h, this harness keeps the default frame step, so frames and physics
    // steps do not coincide.
    engine::testing::Harness fast(opt);
    auto* o = fast.Create("Ball");
    o->transform().localPosition = {0, 10, 0};
    o->AddComponent<Rigidbody2D>();
    fast.StepFrames(60);
    EXPECT_NEAR(10 - Pos(o).y, Fallen(9.81f, 0.02f, 50), 1e-3f);
    Time::SetTimeScale(0.5f);
    auto* rb = o->GetComponent<Rigidbody2D>();
    float v = rb->velocity().y;
    fast.StepFrames(60);
    // 60 frames at half speed are 0.5 s of scaled time, or 25 steps of 0.1962 each, which adds
    // 4.905 to the falling speed.
    EXPECT_NEAR(rb->velocity().y, v - 9.81f * 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, ForcesImpulsesAndFrozenRotation) {
    auto* a = Body("A", {0, 0});
    auto* b = Body("B", {5, 0});
    for (auto* o : {a, b}) {
        o->GetComponent<Rigidbody2D>()->gravityScale = 0;
        o->GetComponent<Rigidbody2D>()->mass = 2;
    }
    b->GetComponent<Rigidbody2D>()->freezeRotation = true;
    h.StepFrames(1);
    auto* ra = a->GetComponent<Rigidbody2D>();
    auto* rbB = b->GetComponent<Rigidbody2D>();
    ra->AddImpulse({4, 0});
    EXPECT_NEAR(ra->velocity().x, 2, 1e-5f) << "an impulse acts at once, divided by the mass";
    // A force acts over one step only.
    rbB->AddForce({0, 10});
    h.StepFrames(2);
    // Two steps ran, but the force counts in one: 10 / 2 * 0.02 = 0.1. Had it lasted, the speed
    // would be 0.2.
    EXPECT_NEAR(rbB->velocity().y, 10 / 2.0f * 0.02f, 1e-5f);
    for (auto* rb : {ra, rbB})
        rb->AddTorque(5);
    h.StepFrames(5);
    EXPECT_NE(a->transform().eulerAngles().z, 0);
    EXPECT_EQ(b->transform().eulerAngles().z, 0);
    EXPECT_EQ(rbB->angularVelocity(), 0);
}

TEST_F(PhysicsTest, MovingTheTransformByCodeTeleportsTheBody) {
    auto* o = Body("Ball", {0, 10});
    h.StepFrames(5);
    o->transform().localPosition = {3, 20, 1};
    h.StepFrames(1);
    auto* rb = o->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(Pos(o).x, 3, 1e-5f);
    // The step after the move already lets the body fall. Even with the speed of the first five
    // steps kept, that is 6 * 0.1962 * 0.02, about 0.024, well within the 0.1 allowed.
    EXPECT_LT(Pos(o).y, 20);
    EXPECT_GT(Pos(o).y, 19.9f);
    EXPECT_EQ(o->transform().position().z, 1) << "z is the transform's own";
    EXPECT_NEAR(rb->position().y, Pos(o).y, 1e-5f);
    // A kinematic body moved by code goes where it is put and stays.
    rb->bodyType = RigidbodyType2D::Kinematic;
    // A kinematic body ignores gravity but still moves by its velocity, so the speed left from the
    // fall has to be cleared for it to stay put.
    rb->SetVelocity({});
    o->transform().localPosition = {-4, 2, 1};
    h.StepFrames(3);
    EXPECT_NEAR(Pos(o).x, -4, 1e-5f);
    EXPECT_NEAR(Pos(o).y, 2, 1e-5f);
}

TEST_F(PhysicsTest, BoxesRestOnAFloorAndOnAChildColliderOfTheirBody) {
    Wall("Floor", {0, -0.5f}, {20, 1});
    auto* box = Body("Box", {0, 3});
    // A body whose only shape sits on a child one unit below its origin.
    auto* holder = h.Create("Holder");
    holder->transform().localPosition = {5, 3, 0};
    // Without frozen rotation the holder could tip over on its foot, and the heights below would
    // no longer hold.
    holder->AddComponent<Rigidbody2D>()->freezeRotation = true;
    auto* foot = h.Create("Foot", holder);
    foot->transform().localPosition = {0, -1, 0};
    foot->AddComponent<BoxCollider2D>();
    h.StepFrames(150);
    // The floor's top is at -0.5 + 0.5 = 0, so a unit box rests with its centre at 0.5. The
    // holder's origin is one unit above its foot, hence 1.5.
    EXPECT_NEAR(Pos(box).y, 0.5f, 0.02f);
    EXPECT_NEAR(Pos(holder).y, 1.5f, 0.02f);
    EXPECT_NEAR(Pos(foot).y, 0.5f, 0.02f);
    EXPECT_EQ(foot->GetComponent<BoxCollider2D>()->attachedRigidbody(), holder->GetComponent<Rigidbody2D>());
    EXPECT_EQ(h.Find("Floor")->GetComponent<BoxCollider2D>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, SceneFilesSetBodiesAndColliders) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
        {"name": "Ball", "transform": {"position": [0, 5, 0]}, "components": [
            {"type": "engine.physics.Rigidbody2D", "settings": {"gravityScale": 0.5, "mass": 3, "freezeRotation": true}},
            {"type": "engine.physics.CircleCollider2D", "settings": {"radius": 0.25, "offset": [0, 0], "isTrigger": false}}]},
        {"name": "Floor", "transform": {"position": [0, -1, 0]}, "components": [
            {"type": "engine.physics.BoxCollider2D", "settings": {"size": [10, 2], "friction": 1, "bounciness": 0}}]},
        {"name": "Lift", "transform": {"position": [4, 0, 0]}, "components": [
            {"type": "engine.physics.Rigidbody2D", "settings": {"bodyType": 1}}]}]})"));
    auto* rb = h.Find("Ball")->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb->gravityScale, 0.5f);
    EXPECT_EQ(rb->mass, 3);
    EXPECT_EQ(h.Find("Lift")->GetComponent<Rigidbody2D>()->bodyType, RigidbodyType2D::Kinematic);
    EXPECT_EQ(h.Find("Ball")->GetComponent<CircleCollider2D>()->radius, 0.25f);
    // Four seconds are plenty: at half gravity the ball needs about 1.4 s to fall from 5 to its
    // resting height, its radius of 0.25 above the floor's top at 0.
    h.StepFrames(200);
    EXPECT_NEAR(Pos(h.Find("Ball")).y, 0.25f, 0.02f);
    EXPECT_EQ(Pos(h.Find("Lift")), Vector2(4, 0));
    // The next scene replaces everything, resting contacts included.
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Empty"}]})"));
    h.StepFrames(5);
    // This point was the centre of the old floor, so a hit would mean that its shape outlived the
    // scene.
    EXPECT_EQ(Physics2D::OverlapPoint({0, -1}), nullptr);
}

namespace {

// Holds its body up against gravity, one step at a time.
class Thruster : public Component {
public:
    int steps = 0;
    void FixedUpdate() {
        ++steps;
        auto* rb = GetComponent<Rigidbody2D>();
        rb->AddForce(Vector2{0, 9.81f} * rb->mass);
    }
    static void Register(TypeBuilder<Thruster>& t) {
        t.Base<Component>();
        // FixedUpdate is not virtual; this registration by name is what lets the engine call it.
        t.Message("FixedUpdate", &Thruster::FixedUpdate);
    }
};
TOVRA_REGISTER_TYPE(Thruster, "Tests.Physics.Thruster");

} // namespace

TEST_F(PhysicsTest, BodiesHearFixedUpdateBeforeEveryStep) {
    // 60 Hz frames: the steps follow the 0.02 s of scaled time, not the frames.
    engine::testing::Harness frames;
    auto* o = frames.Create("Hover");
    o->transform().localPosition = {0, 5, 0};
    o->AddComponent<Rigidbody2D>()->mass = 3;
    auto* t = o->AddComponent<Thruster>();
    frames.StepFrames(60);
    EXPECT_EQ(t->steps, 50);
    // If the message came after the step, the first step would go unopposed and leave a speed of
    // 0.1962, sinking the body about 0.2 in 50 steps.
    EXPECT_NEAR(Pos(o).y, 5, 1e-4f) << "each step's force held the body against that step's gravity";
    Time::SetTimeScale(0);
    frames.StepFrames(30);
    EXPECT_EQ(t->steps, 50);
    Time::SetTimeScale(1);
    // Only enabled components hear it, and one added later does from the next step.
    t->SetEnabled(false);
    auto* late = o->AddComponent<Thruster>();
    frames.StepFrames(6);
    EXPECT_EQ(t->steps, 50);
    // Six frames at 60 Hz are 0.1 s, which is five steps.
    EXPECT_EQ(late->steps, 5);
}
