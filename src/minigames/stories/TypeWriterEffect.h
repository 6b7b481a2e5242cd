#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Types a text into the label on its object one character at a time; a forced finish shows the
// rest at the next step.
class TypeWriterEffect : public engine::Component {
public:
    // Handlers without arguments, added and removed by the id Add gives.
    class Event {
    public:
        int Add(std::function<void()> handler) {
            handlers.emplace_back(++lastId, std::move(handler));
            return lastId;
        }
        void Remove(int id) {
            std::erase_if(handlers, [id](auto& h) { return h.first == id; });
        }
        bool HasHandlers() const { return !handlers.empty(); }
        void Raise() const {
            // A copy: a handler may add or remove handlers, or start the next text.
            auto list = handlers;
            for (auto& h : list)
                h.second();
        }

    private:
        std::vector<std::pair<int, std::function<void()>>> handlers;
        int lastId = 0;
    };

    float letterPause = 0.2f;
    std::string message;
    engine::Ref<engine::Text> textComponent;
    bool forceFinish = false;
    Event OnComplete;

    void Start() override;
    void StartAnimation(std::string newText);
    void ForceFinish() { forceFinish = true; }
    // Stops any typing and empties the label, raising nothing.
    void Clear();

    static void Register(engine::TypeBuilder<TypeWriterEffect>& t);

private:
    engine::Routine TypeText();
    void SetLabel(const std::string& text);
};
