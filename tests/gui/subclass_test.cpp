/*
 * Checks how handlers chained onto a window's procedure see a probe message, and when the window
 * gets its own procedure back. Handlers and application procedures append their letters to one
 * shared string, so a single comparison shows who saw the message and in which order. The fixture
 * empties that string before a test and expects no chain afterwards, so a test has to remove its
 * handlers or let its window be destroyed.
 */
#include "gui/subclass.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/error_stack.hpp"
#include "support/desktop.hpp"

namespace qm {
namespace {

using namespace test;

// Lies in the range Windows leaves to applications, so the letters in the trail come from the
// tests' own sends and not from system traffic.
constexpr UINT probe = WM_APP + 1;

/// Writes its letter into the trail and passes the message on, or takes it.
class lettered final : public message_handler {
public:
    lettered(char letter, std::string& trail) : letter_(letter), trail_(trail) {}

    LRESULT on_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) override {
        if (message != probe) return next();
        trail_ += letter_;
        // Runs before the message is passed on, so a callback that adds or removes handlers
        // changes the chain while this very message is travelling through it.
        if (on_probe) on_probe(window);
        // Adding one to w makes the arriving value count the handlers passed: 10 sent through two
        // of them arrives as 12.
        return is_taking ? 0 : next(message, w + 1, l);
    }

    std::function<void(HWND)> on_probe;
    bool is_taking = false;

private:
    char letter_;
    std::string& trail_;
};

std::string application_trail;
WPARAM application_saw = 0;

LRESULT CALLBACK application_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == probe) {
        application_trail += 'A';
        application_saw = w;
        // A result DefWindowProcA would not give by chance, so the sender can tell that the answer
        // came back up through the handlers.
        return 7;
    }
    return DefWindowProcA(window, message, w, l);
}

class Subclassing : public testing::Test {
protected:
    void SetUp() override {
        application_trail.clear();
        application_saw = 0;
    }
    // Runs after the test body's locals are gone, so a window destroyed at the end of the body has
    // already given up its chain.
    void TearDown() override { EXPECT_EQ(subclass_chain_count(), 0) << "a chain outlived its window"; }

    std::string& trail = application_trail;
};

TEST_F(Subclassing, TheLastHandlerSeesTheMessageFirstAndEachMayLeaveInAnyOrder) {
    desktop::app_window window(50, 50, application_procedure);
    const WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    lettered first('1', trail), second('2', trail);

    ASSERT_TRUE(subclass_add(window, first).ok());
    ASSERT_TRUE(subclass_add(window, second).ok());
    EXPECT_EQ(subclass_original_procedure(window), own);
    EXPECT_EQ(SendMessageA(window, probe, 10, 0), 7);
    EXPECT_EQ(trail, "21A");
    EXPECT_EQ(application_saw, 12u) << "each handler passes on what it changed";

    // The first one leaves from under the second, which keeps working.
    subclass_remove(window, first);
    trail.clear();
    SendMessageA(window, probe, 0, 0);
    EXPECT_EQ(trail, "2A");
    // One handler is left, so the window must still point at the chain; own returns with the
    // removal of the last.
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), own);

    subclass_remove(window, second);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), own);
    EXPECT_EQ(subclass_original_procedure(window), nullptr);
}

TEST_F(Subclassing, AHandlerMayRemoveItselfOrOthersWhileAMessageIsOnItsWay) {
    desktop::app_window window(50, 50, application_procedure);
    const WNDPROC own = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    lettered lower('L', trail), upper('U', trail);
    ASSERT_TRUE(subclass_add(window, lower).ok());
    ASSERT_TRUE(subclass_add(window, upper).ok());

    // The upper one takes both out as it passes the message on: the lower one must not see it.
    upper.on_probe = [&](HWND target) {
        subclass_remove(target, lower);
        subclass_remove(target, upper);
    };
    SendMessageA(window, probe, 0, 0);
    EXPECT_EQ(trail, "UA");
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), own);
}

TEST_F(Subclassing, AHandlerAddedDuringAMessageSeesTheNextOne) {
    desktop::app_window window(50, 50, application_procedure);
    lettered lower('L', trail), added('N', trail);
    ASSERT_TRUE(subclass_add(window, lower).ok());
    lower.on_probe = [&](HWND target) {
        // The callback runs for both probes, and the second must not add the handler again.
        if (!subclass_holds(target, added)) {
            ASSERT_TRUE(subclass_add(target, added).ok());
        }
    };
    SendMessageA(window, probe, 0, 0);
    SendMessageA(window, probe, 0, 0);
    // The first message gives L and A, without the handler added meanwhile. The second starts at
    // the newest: N, L, A.
    EXPECT_EQ(trail, "LANLA");
    subclass_remove(window, lower);
    subclass_remove(window, added);
}

WNDPROC below_ours = nullptr;

LRESULT CALLBACK application_on_top(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == probe) application_trail += 'T';
    return CallWindowProcA(below_ours, window, message, w, l);
}

TEST_F(Subclassing, AnApplicationThatSubclassedOnTopKeepsItsProcedure) {
    desktop::app_window window(50, 50, application_procedure);
    lettered ours('Q', trail);
    ASSERT_TRUE(subclass_add(window, ours).ok());
    below_ours = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(application_on_top)));

    // The window's procedure is now application_on_top, which still calls the chain through
    // below_ours. Putting the original back here would cut the application's procedure out, and
    // the T would be missing.
    subclass_remove(window, ours);
    SendMessageA(window, probe, 0, 0);
    EXPECT_EQ(trail, "TA") << "the chain must go on passing messages to the application's procedure";
    EXPECT_EQ(subclass_chain_count(), 1);
    // The chain goes with the window.
}

TEST_F(Subclassing, ADestroyedWindowTakesItsChainAlong) {
    lettered handler('H', trail);
    {
        desktop::app_window window(50, 50, application_procedure);
        ASSERT_TRUE(subclass_add(window, handler).ok());
        EXPECT_EQ(subclass_chain_count(), 1);
    }
    EXPECT_EQ(subclass_chain_count(), 0);
    EXPECT_TRUE(subclass_add(reinterpret_cast<HWND>(0x4321), handler).failed());
    iQM_error_clear();
}

}  // namespace
}  // namespace qm
