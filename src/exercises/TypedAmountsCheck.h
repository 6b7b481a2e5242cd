#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "messages/Message.h"

#include <string>
#include <vector>

namespace Tovra::Framework {
class TextWithPlaceHolder;
}

// Checks the amounts a learner typed against those the screen asked for. Each field's submit sound
// sends "Check". A field holding another amount is emptied again and `wrongSFX` (the help) plays;
// once every field holds its amount, `rightMessages` go, once. An empty entry of `amounts` takes any
// amount that is a number.
class TypedAmountsCheck : public OptimizedGameObject {
public:
    std::vector<engine::Ref<Tovra::Framework::TextWithPlaceHolder>> fields;
    std::vector<std::string> amounts;
    EnhancedAudioClip wrongSFX;
    std::vector<Message> rightMessages;

    void Check();
    // Silences its sound: another voice of the screen began.
    void Stop();
    bool done() const { return done_; }

    static void Register(engine::TypeBuilder<TypedAmountsCheck>& t);

private:
    bool done_ = false;
    // Emptying a wrong field submits it again, which asks for a check inside this one.
    bool checking_ = false;
};
