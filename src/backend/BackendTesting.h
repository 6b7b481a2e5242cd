#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class Text;
}

namespace Tovra::Framework::Managers {

// The developer harness of the backend, on a test scene of its own and in none of the app's flows:
// once the app is initialised, its buttons sign in, register and update one fixed test user
// through TovraApp's operations, and each answer goes to the log and to the scene's status text,
// the password left out. The buttons' actions are the messages "TestLogin", "TestRegister" and
// "TestUpdate".
class BackendTesting : public Quarn::Framework::Utils::MonoSingleton<BackendTesting> {
public:
    // The fixed test user.
    std::string idCode = "0801199099001";
    std::string password = "prueba-1234";
    std::string firstName = "Prueba";
    std::string lastName = "Tovra";
    engine::Ref<engine::Text> status;

    bool IsReady() const { return ready; }
    void TestLogin();
    void TestRegister();
    void TestUpdate();

    static void Register(engine::TypeBuilder<BackendTesting>& t);

protected:
    void Start() override;

private:
    engine::Routine WaitForTheApp();
    // The test user's record, as the app would send it.
    std::string TestUserJson() const;
    bool Ready(const char* action);
    void Show(const std::string& operation, int s, const std::string& m, const std::string& answer);

    bool ready = false;
};

} // namespace Tovra::Framework::Managers
