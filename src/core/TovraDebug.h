#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Template.h"

#include <string>

namespace Tovra::Framework::Managers {

// The on-screen debug log, toggled with the Up Arrow key.
class TovraDebug : public Quarn::Framework::Utils::MonoSingleton<TovraDebug> {
public:
    int maxLines = 25;
    engine::TemplateRef lineTemplate;
    engine::Ref<engine::SceneObject> scrollView;
    engine::Ref<engine::SceneObject> content;
    bool visible = false;
    float touchTimer = 0;

    static void Log(const std::string& logString);
    // A new line from the template under `content`, its text element showing the text.
    static engine::SceneObject* GetNewText(const std::string& text);

    // Shows or hides the panel, as releasing the Up Arrow key does.
    void OnUpArrowReleased();

    static void Register(engine::TypeBuilder<TovraDebug>& t);

protected:
    void Start() override;
    void Update() override;
};

} // namespace Tovra::Framework::Managers
