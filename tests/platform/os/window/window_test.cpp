/*
 * Checks the window wrapper on a machine without a display, where a window has a size and events
 * but no native handle. Each event test follows one path: create a window, pump once so that
 * whatever creation queued is gone, cause an event by a posted quit, a posted key press or a
 * raised signal, then pump again and look for its type. Pump gathers one round of events into a
 * vector and HasType searches it.
 */
#include "src/platform/os/window/window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <vector>

namespace gumo::os {
namespace {

std::vector<WindowEvent> Pump(Window& w) {
    std::vector<WindowEvent> events;
    w.PumpEvents([&](const WindowEvent& e) { events.push_back(e); });
    return events;
}

bool HasType(const std::vector<WindowEvent>& events, WindowEventType t) {
    for (const auto& e : events)
        if (e.type == t) return true;
    return false;
}

WindowDesc Desc() {
    WindowDesc d;
    d.title = "Gumo Gumo Tarvexium";
    d.x = Window::kCentered;
    d.y = Window::kCentered;
    d.width = 640;
    d.height = 360;
    return d;
}

TEST(Window, HeadlessWindowHasASizeButNoNativeHandle) {
    Window w;
    ASSERT_TRUE(w.Create(Desc()));
    EXPECT_TRUE(w.IsHeadless());
    EXPECT_EQ(w.NativeHandle(), nullptr);
    int cw = 0, ch = 0;
    w.GetClientSize(&cw, &ch);
    EXPECT_EQ(cw, 640);
    EXPECT_EQ(ch, 360);
    w.Show();
    Pump(w);
    w.Destroy();
    EXPECT_FALSE(w.IsOpen());
    w.Destroy();  // twice is fine
}

TEST(Window, PostedQuitArrivesAtTheNextPump) {
    Window w;
    ASSERT_TRUE(w.Create(Desc()));
    Pump(w);
    w.PostQuit();
    EXPECT_TRUE(HasType(Pump(w), WindowEventType::Quit));
}

TEST(Window, PostedKeyPressesAreTranslatedLikeTypedOnes) {
    Window w;
    ASSERT_TRUE(w.Create(Desc()));
    Pump(w);
    // The last two fields are the expected answers: whether the press must come out as AltEnter or
    // as AltF4.
    struct Case {
        const char* key;
        bool alt;
        bool altEnter, altF4;
    };
    // Both Enter keys count with Alt held. Return without Alt and Alt with another letter must
    // give neither event.
    const Case cases[] = {
        {"Return", true, true, false},
        {"Keypad Enter", true, true, false},
        {"F4", true, false, true},
        {"Return", false, false, false},
        {"A", true, false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(PostKeyPress(c.key, c.alt)) << c.key;
        const auto events = Pump(w);
        EXPECT_EQ(HasType(events, WindowEventType::AltEnter), c.altEnter) << c.key << " alt " << c.alt;
        EXPECT_EQ(HasType(events, WindowEventType::AltF4), c.altF4) << c.key << " alt " << c.alt;
    }
    EXPECT_FALSE(PostKeyPress("no such key", true));
    EXPECT_FALSE(PostKeyPress(nullptr, true));
    w.Destroy();
    EXPECT_FALSE(PostKeyPress("Return", true));  // no video running
}

TEST(Window, GeometryAndFullScreenSwitch) {
    Window w;
    ASSERT_TRUE(w.Create(Desc()));
    w.SetGeometry(0, 0, 800, 450);
    int cw = 0, ch = 0;
    w.GetClientSize(&cw, &ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 450);
    w.SetFullScreen(true);
    EXPECT_TRUE(w.IsFullScreen());
    w.SetFullScreen(false);
    EXPECT_FALSE(w.IsFullScreen());
}

TEST(Window, DesktopRectIsKnownHeadless) {
    // The sizes start at 0, so a call that reports success without filling them in still fails
    // below.
    int x = -1, y = -1, w = 0, h = 0;
    ASSERT_TRUE(GetDesktopRect(&x, &y, &w, &h));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
}

TEST(Window, TerminationSignalsBecomeAQuit) {
    for (int sig : {SIGTERM, SIGINT}) {
        InstallQuitSignalHandlers();
        Window w;
        ASSERT_TRUE(w.Create(Desc()));
        Pump(w);
        std::raise(sig);  // would end the test program without the handler
        EXPECT_TRUE(QuitSignalReceived());
        EXPECT_TRUE(HasType(Pump(w), WindowEventType::Quit)) << sig;
        // The flag belongs to the whole process and outlives the window. Left set, it would carry
        // over into the next round.
        ClearQuitSignal();
        EXPECT_FALSE(HasType(Pump(w), WindowEventType::Quit)) << sig;
    }
}

TEST(MessageBox, WithoutADisplayItGoesToStandardError) {
    // The expected output holds only without a display, so a machine that has one stops here
    // before the call.
    ASSERT_FALSE(HasDisplay());
    ::testing::internal::CaptureStderr();
    ShowMessageBox("Gumo Gumo Tarvexium is already running!", "Gumo Gumo Tarvexium");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Gumo Gumo Tarvexium: Gumo Gumo Tarvexium is already running!\n");
}

}  // namespace
}  // namespace gumo::os
