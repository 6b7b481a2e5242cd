#pragma once

#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Writes every contact message its object receives as "object:event:other" into one shared list,
// and runs the shared action (a test's way to act inside a callback).
class ContactRecorder : public engine::Component {
public:
    static std::vector<std::string>& Log();
    static std::function<void(ContactRecorder&, engine::Collider2D&)>& OnEnter();

    void OnTriggerEnter2D(engine::Collider2D* other);
    void OnTriggerExit2D(engine::Collider2D* other);
    void OnCollisionEnter2D(const engine::Collision2D& c);
    void OnCollisionExit2D(const engine::Collision2D& c);

    static void Register(engine::TypeBuilder<ContactRecorder>& t);
};

// A world stepped at the physics step, so that one frame is one step.
class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() : h(Options()) {}
    static engine::testing::Harness::Options Options() {
        engine::testing::Harness::Options o;
        o.step = 0.02;
        return o;
    }
    void SetUp() override {
        ContactRecorder::Log().clear();
        ContactRecorder::OnEnter() = nullptr;
    }
    void TearDown() override { ContactRecorder::OnEnter() = nullptr; }

    engine::SceneObject* Body(const std::string& name, engine::Vector2 at, engine::Vector2 size = {1, 1},
                              bool trigger = false) {
        auto* o = h.Create(name);
        o->transform().localPosition = {at.x, at.y, 0};
        o->AddComponent<engine::Rigidbody2D>();
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }
    // A collider without a body: static.
    engine::SceneObject* Wall(const std::string& name, engine::Vector2 at, engine::Vector2 size,
                              bool trigger = false) {
        auto* o = h.Create(name);
        o->transform().localPosition = {at.x, at.y, 0};
        auto* box = o->AddComponent<engine::BoxCollider2D>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }
    static engine::Vector2 Pos(engine::SceneObject* o) { return o->transform().position(); }

    engine::testing::Harness h;
};
