/*
 * Checks keyboard, pointer, touch and accelerometer state, first by injecting it into Input and
 * then by sending SDL events through SdlInput. BeginFrame marks the frame boundary: it ends the
 * pressed and released flags and the typed text, while held keys and buttons stay. Input is static
 * and shared by the tests, so the fixture resets it before and after each one. The last test needs
 * a real window and is skipped where none can be made.
 */
#include "engine/device/Input.h"
#include "engine/device/Screen.h"
#include "engine/device/SdlInput.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace engine;

namespace {

struct InputFixture : ::testing::Test {
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

} // namespace

TEST_F(InputFixture, KeysGoDownForOneFrameStayHeldAndComeUpForOneFrame) {
    Input::BeginFrame();
    Input::InjectKey("A", true);
    EXPECT_TRUE(Input::GetKeyDown("A"));
    EXPECT_TRUE(Input::GetKey("A"));
    EXPECT_TRUE(Input::anyKeyDown());

    // The press flag from the frame before ends here, but the key is still held.
    Input::BeginFrame();
    Input::InjectKey("A", true); // a repeat is no new press
    EXPECT_FALSE(Input::GetKeyDown("A"));
    EXPECT_TRUE(Input::GetKey("A"));

    Input::BeginFrame();
    Input::InjectKey("A", false);
    EXPECT_TRUE(Input::GetKeyUp("A"));
    EXPECT_FALSE(Input::GetKey("A"));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp("A"));
    // Releasing a key that was never down reports nothing.
    Input::InjectKey("B", false);
    EXPECT_FALSE(Input::GetKeyUp("B"));
}

TEST_F(InputFixture, AxesFromArrowsAndWasd) {
    struct Case {
        std::vector<const char*> keys;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{"Right"}, 1, 0},
        {{"A"}, -1, 0},
        {{"Up"}, 0, 1},
        {{"S"}, 0, -1},
        {{"Left", "D"}, 0, 0}, // opposite keys cancel
        {{"W", "Up"}, 0, 1},   // two keys the same way are still one
        {{"D", "Down"}, 1, -1},
    };
    for (auto& c : cases) {
        // Without the reset, keys from earlier cases would stay held: Right from the second case
        // would cancel A in the third.
        Input::Reset();
        for (auto* k : c.keys)
            Input::InjectKey(k, true);
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << c.keys.size();
        EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical) << c.keys.size();
    }
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
}

TEST_F(InputFixture, AccelerometerFollowsTheAxesWithoutASensor) {
    Input::InjectKey("Left", true);
    Input::InjectKey("Up", true);
    EXPECT_FALSE(Input::hasAccelerometer());
    Vector3 a = Input::acceleration();
    // x and y are the two axes, here -1 for Left and 1 for Up, and z is fixed at -1.
    EXPECT_EQ(a, (Vector3{-1, 1, -1}));
    // Left and Up are still held, so this shows that a sensor reading replaces the keys rather
    // than adding to them.
    Input::SetAcceleration({0.25f, -0.5f, -0.8f}, true);
    EXPECT_TRUE(Input::hasAccelerometer());
    EXPECT_EQ(Input::acceleration(), (Vector3{0.25f, -0.5f, -0.8f}));
}

TEST_F(InputFixture, PointerPressAndReleaseFlagsLastOneFrame) {
    Input::BeginFrame();
    Input::InjectPointer({10, 20}, true);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 20}));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    // Moving changes the position only. The button stays held until InjectPointer reports the
    // release.
    Input::InjectPointerMove({30, 40});
    EXPECT_TRUE(Input::GetMouseButton(0));
    Input::InjectPointer({30, 40}, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A negative count is stored as zero.
    Input::SetTouchCount(-3);
    EXPECT_EQ(Input::touchCount(), 0);
}

// The window's events, as SDL delivers them, through the same path the app loop uses.
struct SdlEvents : InputFixture {
    void SetUp() override {
        InputFixture::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Events already waiting in the queue would otherwise be delivered by Pump together with
        // the ones a test pushes.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Undoes SetUp in reverse order. SdlInput stops while the SDL event subsystem is still
    // running.
    void TearDown() override {
        SdlInput::Stop();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        InputFixture::TearDown();
    }
    static SDL_Event Key(SDL_Keycode k, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = k;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static SDL_Event Text(const char* utf8) {
        // The event starts zeroed and the copy leaves out the last byte, so the text always ends
        // in a zero. Longer text is cut.
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return e;
    }
    static SDL_Event Button(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Handles one event at once, without the queue. With no renderer the pointer position is not
    // scaled. The result is false when the app should quit.
    static bool Feed(SDL_Event e) { return SdlInput::Handle(&e, nullptr); }
};

TEST_F(SdlEvents, KeysByNameAndTextWithBackspaceAndReturnAsCharacters) {
    Input::BeginFrame();
    Feed(Key(SDLK_a, true));
    // Key and text are separate events: the key event sets the state of A, and the text event adds
    // the typed character.
    Feed(Text("a"));
    Feed(Key(SDLK_UP, true));
    EXPECT_TRUE(Input::GetKeyDown("A"));
    EXPECT_TRUE(Input::GetKeyDown("Up"));
    EXPECT_EQ(Input::inputString(), "a");

    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "");
    Feed(Text("ñ"));
    Feed(Key(SDLK_BACKSPACE, true));
    Feed(Key(SDLK_BACKSPACE, true, true)); // held: the repeat deletes again
    Feed(Key(SDLK_RETURN, true));
    // The repeated Backspace adds a second \b although it is no new press, and Return arrives as a
    // line feed.
    EXPECT_EQ(Input::inputString(), "ñ\b\b\n");
    EXPECT_TRUE(Input::GetKeyDown("Backspace"));
    EXPECT_TRUE(Input::GetKeyDown("Return"));
    Feed(Key(SDLK_a, false));
    EXPECT_TRUE(Input::GetKeyUp("A"));
}

TEST_F(SdlEvents, AClickInsideOneFrameReleasesOnTheNextFrame) {
    Input::BeginFrame();
    // Both events are queued before the one Pump call, so press and release fall into the same
    // frame.
    SDL_Event down = Button(100, 200, true), up = Button(110, 205, false);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    EXPECT_TRUE(SdlInput::Pump(nullptr));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    // Only the release flag waits for the next frame. The position is already that of the release.
    EXPECT_EQ(Input::mousePosition(), (Vector2{110, 205}));

    Input::BeginFrame();
    // The queue is empty now; this call delivers the release held back from the frame before.
    EXPECT_TRUE(SdlInput::Pump(nullptr));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(SdlEvents, FingersAreCountedAndClosingTheWindowQuits) {
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 1;
    Feed(f);
    f.tfinger.fingerId = 2;
    Feed(f);
    EXPECT_EQ(Input::touchCount(), 2);
    // f still carries finger 2, so that finger lifts and finger 1 remains.
    f.type = SDL_FINGERUP;
    Feed(f);
    EXPECT_EQ(Input::touchCount(), 1);

    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize.window.data1 = 1920;
    resize.window.data2 = 1200;
    EXPECT_TRUE(Feed(resize));
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1200);
    // Screen keeps its size in static state, so 1920 by 1200 would otherwise carry over into later
    // tests.
    Screen::Set(1280, 800);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(Feed(quit));
}

// In a window smaller than the canvas the pointer still reports canvas pixels.
TEST_F(InputFixture, PointerInAScaledWindowIsInCanvasPixels) {
    RendererOptions options;
    // The window is half the canvas in both directions, so window positions double: (320, 100)
    // becomes (640, 200), and (160, 300) becomes (320, 600).
    options.windowWidth = 640;
    options.windowHeight = 400;
    options.vsync = false;
    auto renderer = Renderer::Create(options);
    if (!renderer) GTEST_SKIP() << "no window here";
    // Creating a window can queue events of its own, so they are dropped before the one motion
    // event is pushed.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = renderer->WindowId();
    e.motion.x = 320;
    e.motion.y = 100;
    SDL_PushEvent(&e);
    Input::BeginFrame();
    EXPECT_TRUE(SdlInput::Pump(renderer.get()));
    EXPECT_EQ(Input::mousePosition(), (Vector2{640, 200}));
    PointF l = renderer->WindowToLogical({160, 300});
    EXPECT_EQ(l, (PointF{320, 600}));
    SdlInput::Stop();
}
