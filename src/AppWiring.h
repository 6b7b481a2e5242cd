#pragma once

// The one place that puts the app together. A subsystem that must call one above it declares what it
// needs (a hook table or handle beside its own code, e.g. TovraApp::hooks(), KeyboardHooks) and
// Connect fills every one of them in; nothing wires itself from a static initialiser. tovra's main,
// the tests' shared fixture (tests/support/app/AppTestMain.cpp) and every other program that runs the
// app's scenes or passes call Connect once, before the first scene loads.
//
// A new connection: declare the hook where the caller lives (the lower subsystem), call it there
// through a check that it is set, and set it in Connect, in the block of the subsystem that answers.
//
// A new setting (engine/core/Config.h): each subsystem keeps its settings in a namespace of its own
// beside the code that reads them, with a list `all` that Connect declares, so `tovra --help` lists
// them. A new one goes into its subsystem's list (the list of a new subsystem into Connect), and the
// code reads it with engine::Config::Get(DeviceSettings::deviceEmail):
//
//     namespace DeviceSettings {
//     inline constexpr engine::ConfigSetting deviceEmail{"deviceEmail", "TOVRA_DEVICE_EMAIL", "",
//                                                        "the device owner's e-mail account (on a desktop)"};
//     inline constexpr const engine::ConfigSetting* all[] = {&deviceEmail};
//     }
namespace AppWiring {

void Connect();

// Back to the state of a fresh process, connected: the class-wide state of the app (online flags,
// held singletons, the signed-in user, the cache's pass and outbox, the language) and of the devices a
// test changes by hand (the content folder, input, settings overrides, the listener's pause), and every hook
// a test set by hand. The tests' shared fixture runs it before and after every test.
void ResetForTests();

} // namespace AppWiring
