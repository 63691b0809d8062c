#include "gui/subclass.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "core/frame.hpp"

namespace qm {

struct message_chain {
    WNDPROC original = nullptr;
    /// The top handler last. One that leaves while a message is on its way down becomes null until the chain rests.
    std::vector<message_handler*> handlers;
    int32_t depth = 0;  ///< messages being handled
    bool is_destroyed = false;
};

namespace {

constexpr char chain_property[] = "QUILChain";
int32_t live_chains = 0;

message_chain* chain_of(HWND window) { return static_cast<message_chain*>(GetPropA(window, chain_property)); }

LRESULT CALLBACK chain_procedure(HWND window, UINT message, WPARAM w, LPARAM l);

WNDPROC procedure_of(HWND window) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)); }

/// Gives the window its own procedure back, unless someone has replaced ours since: then the chain stays in front of
/// that procedure until the window is destroyed, passing every message on.
void release(HWND window, message_chain* chain) {
    if (!chain->is_destroyed && procedure_of(window) != chain_procedure) return;
    if (procedure_of(window) == chain_procedure) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->original));
    }
    RemovePropA(window, chain_property);
    delete chain;
    --live_chains;
}

/// Once no message is on its way down the chain: drops the handlers that left, and the chain itself when none is left.
void settle(HWND window, message_chain* chain) {
    if (chain->depth > 0) return;
    std::erase(chain->handlers, nullptr);
    if (chain->handlers.empty() || chain->is_destroyed) release(window, chain);
}

LRESULT CALLBACK chain_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    message_chain* chain = chain_of(window);
    if (!chain) return DefWindowProcA(window, message, w, l);

    ++chain->depth;
    const auto top = std::ssize(chain->handlers) - 1;
    // The system cannot unwind through its own frames, and the chain must come to rest whatever a handler meets.
    const LRESULT result = guarded(LRESULT{0}, [&] { return pass_on(chain, window, message, w, l, top)(); });
    if (message == WM_NCDESTROY) chain->is_destroyed = true;
    --chain->depth;
    settle(window, chain);
    return result;
}

}  // namespace

pass_on::pass_on(message_chain* chain, HWND window, UINT message, WPARAM w, LPARAM l, ptrdiff_t below)
    : chain_(chain), window_(window), message_(message), w_(w), l_(l), below_(below) {}

LRESULT pass_on::operator()(UINT message, WPARAM w, LPARAM l) const {
    if (!chain_) return procedure_ ? CallWindowProcA(procedure_, window_, message, w, l) : 0;
    for (ptrdiff_t index = below_; index >= 0; --index) {
        if (message_handler* handler = chain_->handlers[static_cast<size_t>(index)]) {
            return handler->on_message(window_, message, w, l, pass_on(chain_, window_, message, w, l, index - 1));
        }
    }
    return CallWindowProcA(chain_->original, window_, message, w, l);
}

Status subclass_add(HWND window, message_handler& handler) {
    if (!IsWindow(window)) return fail(QM_ERR_WINDOW_HANDLE, window);
    if (message_chain* chain = chain_of(window)) {
        return guarded([&] { chain->handlers.push_back(&handler); });
    }

    auto* chain = new (std::nothrow) message_chain;
    if (!chain) return fail(QM_ERR_NO_MEMORY, sizeof(message_chain));
    const auto forget = [&](Status failure) {
        RemovePropA(window, chain_property);
        delete chain;
        return failure;
    };
    if (const Status added = guarded([&] { chain->handlers.push_back(&handler); }); added.failed()) {
        return forget(added);
    }
    if (!SetPropA(window, chain_property, chain)) return forget(fail(QM_ERR_NO_MEMORY));
    // A window of another process refuses, and then keeps its own procedure.
    chain->original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain_procedure)));
    if (!chain->original) return forget(fail(QM_ERR_WINDOW_HANDLE, window));
    ++live_chains;
    return {};
}

void subclass_remove(HWND window, message_handler& handler) {
    message_chain* chain = chain_of(window);
    if (!chain) return;
    const auto place = std::ranges::find(chain->handlers, &handler);
    if (place == chain->handlers.end()) return;
    *place = nullptr;
    settle(window, chain);
}

bool subclass_holds(HWND window, const message_handler& handler) {
    const message_chain* chain = chain_of(window);
    return chain && std::ranges::find(chain->handlers, &handler) != chain->handlers.end();
}

WNDPROC subclass_original_procedure(HWND window) {
    const message_chain* chain = chain_of(window);
    return chain ? chain->original : nullptr;
}

int32_t subclass_chain_count() { return live_chains; }

}  // namespace qm
