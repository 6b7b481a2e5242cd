#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Routine.h"
#include "messages/Message.h"

// Hosts the targets routines of every Message, so they outlive the sender's object.
class MessageManager : public Quarn::Framework::Utils::MonoSingleton<MessageManager> {
public:
    void RunTargets(const Message& record);
    static void Register(engine::TypeBuilder<MessageManager>& t);

private:
    engine::Routine TargetsRoutine(Message record);
};
