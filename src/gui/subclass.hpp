// The library's handlers of a window that is not its own, ahead of the window's procedure.
//
// Several parts of the library may take a window's messages at the same time: an image window binds itself to any
// window, and a mouse track runs over it for a while. If each replaced the window procedure by hand, each would have to
// end in the reverse order of its start. They share one chain instead: the window procedure is replaced once, the
// handler added last sees each message first, and any handler may leave at any time, also while it handles a message.
// When the last one leaves, the window gets its own procedure back.
//
//     class my_track : public message_handler {
//         LRESULT on_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) override {
//             ...
//             return next(message, w, l);  // or next() for the message as it came
//         }
//     };
//     QM_TRY(subclass_add(window, track));  ...  subclass_remove(window, track);
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/status.hpp"

namespace qm {

struct message_chain;

/// Hands a message on to the handlers below the one that has it, and last to the window's own procedure.
class pass_on {
public:
    /// Passes on to a window procedure directly, as a window of the library's own class does with DefWindowProc.
    pass_on(WNDPROC procedure, HWND window, UINT message, WPARAM w, LPARAM l)
        : procedure_(procedure), window_(window), message_(message), w_(w), l_(l) {}
    pass_on(message_chain* chain, HWND window, UINT message, WPARAM w, LPARAM l, ptrdiff_t below);

    LRESULT operator()(UINT message, WPARAM w, LPARAM l) const;
    LRESULT operator()() const { return (*this)(message_, w_, l_); }

    /// Whether an application's procedure takes what is passed on (rather than the system's default one).
    bool reaches_application() const { return chain_ != nullptr; }

private:
    message_chain* chain_ = nullptr;
    WNDPROC procedure_ = nullptr;
    HWND window_ = nullptr;
    UINT message_ = 0;
    WPARAM w_ = 0;
    LPARAM l_ = 0;
    ptrdiff_t below_ = -1;
};

class message_handler {
public:
    virtual LRESULT on_message(HWND window, UINT message, WPARAM w, LPARAM l, const pass_on& next) = 0;

protected:
    message_handler() = default;
    message_handler(const message_handler&) = default;
    message_handler& operator=(const message_handler&) = default;
    ~message_handler() = default;
};

/// Puts the handler on top of the window's chain. Fails with QM_ERR_NO_MEMORY or, for a handle that is not a window,
/// QM_ERR_WINDOW_HANDLE.
Status subclass_add(HWND window, message_handler& handler);

/// Takes the handler out; nothing happens when it is not in the chain. It gets no further message, even one that is
/// being handed down the chain right now.
void subclass_remove(HWND window, message_handler& handler);

bool subclass_holds(HWND window, const message_handler& handler);

/// The procedure that the chain stands in front of, or null when the window has no chain.
WNDPROC subclass_original_procedure(HWND window);

/// How many windows have a chain now: a window that was destroyed or let go must have none left.
int32_t subclass_chain_count();

}  // namespace qm
