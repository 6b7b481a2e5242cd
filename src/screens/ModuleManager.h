#pragma once

#include "core/MonoSingleton.h"

#include "engine/core/Template.h"

namespace Tovra::Framework {

// The lesson scene's starting point: makes the first screen, and remembers the module menu to go
// back to and the section being played from it.
class ModuleManager : public Quarn::Framework::Utils::MonoSingleton<ModuleManager> {
public:
    engine::TemplateRef fisrtScreen;
    engine::TemplateRef testScreen;
    engine::TemplateRef activeMenu;
    engine::TemplateRef sectionEnd;
    bool runningSection = false;

    void Init() override;

    // The live manager of the loaded scenes without making one when there is none.
    static ModuleManager* Find();

    static void Register(engine::TypeBuilder<ModuleManager>& t);

protected:
    void Start() override;
};

} // namespace Tovra::Framework
