/*
 * Turns the contact messages an object receives into lines of one shared log, in order of arrival.
 * The two enter handlers log first and then run the shared action, so an action already finds its
 * own line; the exit handlers only log. Log and action are function statics that outlive a test,
 * so the fixture resets them in SetUp.
 */
#include "PhysicsFixture.h"

#include "engine/physics/Collider2D.h"

using namespace engine;

TOVRA_REGISTER_TYPE(ContactRecorder, "Tests.Physics.ContactRecorder");

std::vector<std::string>& ContactRecorder::Log() {
    static std::vector<std::string> log;
    return log;
}

std::function<void(ContactRecorder&, Collider2D&)>& ContactRecorder::OnEnter() {
    static std::function<void(ContactRecorder&, Collider2D&)> f;
    return f;
}

void ContactRecorder::OnTriggerEnter2D(Collider2D* other) {
    Log().push_back(name() + ":enter:" + other->name());
    // An empty std::function tests false, so without an action the handler only logs.
    if (auto& f = OnEnter()) f(*this, *other);
}
void ContactRecorder::OnTriggerExit2D(Collider2D* other) {
    Log().push_back(name() + ":exit:" + other->name());
}
void ContactRecorder::OnCollisionEnter2D(const Collision2D& c) {
    Log().push_back(name() + ":hit:" + c.gameObject->name);
    if (auto& f = OnEnter()) f(*this, *c.collider);
}
void ContactRecorder::OnCollisionExit2D(const Collision2D& c) {
    Log().push_back(name() + ":unhit:" + c.gameObject->name);
}

void ContactRecorder::Register(TypeBuilder<ContactRecorder>& t) {
    t.Base<Component>();
    t.Message("OnTriggerEnter2D", &ContactRecorder::OnTriggerEnter2D);
    t.Message("OnTriggerExit2D", &ContactRecorder::OnTriggerExit2D);
    t.Message("OnCollisionEnter2D", &ContactRecorder::OnCollisionEnter2D);
    t.Message("OnCollisionExit2D", &ContactRecorder::OnCollisionExit2D);
}
