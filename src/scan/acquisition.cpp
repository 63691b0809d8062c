// Acquisition: one image, or every page that the source has into files, each with a message loop of the library's
// own on the caller's thread; or pages driven by the caller's loop through QM_scan_processTWmessage.
#include <windows.h>

#include "display/win32/render.hpp"
#include "os/file.hpp"
#include "pipeline/registry.hpp"
#include "pipeline/save.hpp"
#include "scan/acquire.hpp"
#include "scan/capabilities.hpp"
#include "scan/negotiation.hpp"
#include "scan/page_names.hpp"
#include "scan/palette.hpp"
#include "scan/session.hpp"
#include "scan/transfers.hpp"

namespace qm {
namespace {

using namespace twain;

/// What processing one message of the loop came to.
enum class event_outcome { other, transfer_ready, close_request, failed };

struct event_result {
    event_outcome outcome;
    bool is_source_event;  ///< the source took the message, which must not be dispatched
};

event_result event_process(TW_state& state, MSG& message) {
    TW_EVENT event{&message, MSG_NULL};
    const uint16_t answer = source_call(state, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    const bool is_source_event = answer == TWRC_DSEVENT;
    if (answer == TWRC_FAILURE) return {event_outcome::failed, is_source_event};
    if (event.TWMessage == MSG_XFERREADY) return {event_outcome::transfer_ready, is_source_event};
    if (event.TWMessage == MSG_CLOSEDSREQ) return {event_outcome::close_request, is_source_event};
    return {event_outcome::other, is_source_event};
}

void message_dispatch(const MSG& message) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

/// The quit message belongs to the caller's own loop: the scan ends and the message goes back to the queue.
Status quit_pass_on(TW_state& state, const MSG& message) {
    TW_session_shutdown(state);
    const Status canceled = fail(QM_ERR_TW_SCAN_CANCELED, 0, QM_SCAN_CANCELED_BY_QUIT);
    PostQuitMessage(static_cast<int>(message.wParam));
    return canceled;
}

Status canceled_by_source(TW_state& state) {
    const Status canceled = fail(QM_ERR_TW_SCAN_CANCELED, 0, QM_SCAN_CANCELED_BY_SOURCE);
    TW_session_shutdown(state);
    return canceled;
}

Status message_failed(TW_state& state) {
    TW_session_shutdown(state);
    return fail(QM_ERR_TW_MESSAGE);
}

/// Ends the source's transfer; gives the number it still has, or nothing when it would not say.
std::optional<uint16_t> transfer_end(TW_state& state) {
    TW_PENDINGXFERS pending{};
    if (source_call(state, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) return std::nullopt;
    return pending.Count;
}

void transfers_reset(TW_state& state) {
    TW_PENDINGXFERS pending{};
    source_call(state, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

/// The one image of QM_scan_acquire; the other transfers are dropped. The session ends either way.
Status transfer_one(TW_state& state, owned_image& image) {
    TW_units_read(state);
    const Status transferred = guarded([&] { return TW_transfer_dispatch(state, image, page_layout::skipped); });
    if (transferred.ok()) {
        if (transfer_end(state).value_or(0) != 0) transfers_reset(state);
    } else {
        transfer_end(state);
        transfers_reset(state);
        fail(QM_ERR_TW_DELIVERY).ignore();
    }
    TW_session_shutdown(state);
    return transferred;
}

Status acquire_one(TW_state& state, QM_HWND window, bool show_interface, HQUIL* output) {
    QM_TRY(require(output));
    if (image_record* old = find_image(*output)) iQM_image_delete(*old);
    *output = nullptr;
    QM_TRY(require_no_session(state, QM_SCAN_MANAGER_FOR_ACQUIRE));
    state.session.parent = window;
    state.page_window = window;

    session_guard session(state);
    if (session.open_manager().failed()) return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_FOR_ACQUIRE);
    QM_TRY(TW_source_choose(state));
    if (TW_source_open(state).failed()) return fail(QM_ERR_TW_SOURCE_LOAD);
    if (TW_source_enable(state, show_interface, false).failed()) return fail(QM_ERR_TW_SOURCE_START);

    owned_image image;
    MSG message{};
    while (state.session.manager_open) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) return quit_pass_on(state, message);
        if (got == -1) return message_failed(state);
        const event_result event = event_process(state, message);
        switch (event.outcome) {
            case event_outcome::failed: return message_failed(state);
            case event_outcome::transfer_ready: QM_TRY(transfer_one(state, image)); break;
            case event_outcome::close_request: return canceled_by_source(state);
            case event_outcome::other:
                if (!event.is_source_event) message_dispatch(message);
                break;
        }
    }
    if (image) {
        QM_TRY(bitonal_dark_first(*image));
        *output = image.release()->handle();
    }
    return {};
}

/// A device context of the page window for as long as the pages come.
class page_window_context {
public:
    /// Without a window there is nothing to draw into: the system would give the whole screen.
    page_window_context(QM_HWND window, bool is_wanted)
        : window_(reinterpret_cast<HWND>(window)), context_(is_wanted && window_ ? GetDC(window_) : nullptr) {}
    page_window_context(const page_window_context&) = delete;
    page_window_context& operator=(const page_window_context&) = delete;
    ~page_window_context() {
        if (context_) ReleaseDC(window_, context_);
    }

    QM_HDC get() const { return reinterpret_cast<QM_HDC>(context_); }

private:
    HWND window_;
    HDC context_;
};

/// The file of a file transfer's name, moved aside while the source writes the page, since the source writes over it:
/// a transfer that fails puts it back. Where it cannot be moved it is removed, as the source needs the name free.
class file_set_aside {
public:
    explicit file_set_aside(const std::string& name) : name_(name) {
        if (!OS_file_exists(name.c_str())) return;
        // A name of the system's making in the same folder, so that the move stays on the same volume. All that
        // allocates comes first, so that nothing can throw between making that file and owning it.
        const size_t cut = name.find_last_of("\\/:");
        const std::string folder = cut == std::string::npos ? "." : name.substr(0, cut + 1);
        aside_.reserve(MAX_PATH);
        char aside[MAX_PATH] = {};
        if (GetTempFileNameA(folder.c_str(), "qm", 0, aside) != 0) {
            if (MoveFileExA(name.c_str(), aside, MOVEFILE_REPLACE_EXISTING)) {
                aside_.assign(aside);
                return;
            }
            DeleteFileA(aside);
        }
        OS_file_remove(name.c_str());
    }
    file_set_aside(const file_set_aside&) = delete;
    file_set_aside& operator=(const file_set_aside&) = delete;
    ~file_set_aside() {
        if (aside_.empty()) return;
        if (is_replaced_) {
            DeleteFileA(aside_.c_str());
        } else {
            MoveFileExA(aside_.c_str(), name_.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    }

    /// The source has written the page: the old file goes.
    void replace() { is_replaced_ = true; }

private:
    std::string name_;
    std::string aside_;
    bool is_replaced_ = false;
};

/// The page acquisition's working data.
struct page_run {
    bool is_file_transfer = false;
    bool has_no_files = false;   ///< each image is the page callback's
    bool replaces_file = false;  ///< the one multi-page file is replaced at the first page
    int32_t format = 0;
    std::optional<page_names> names;
};

bool is_no_file_mode(const TW_state& state) {
    return state.callbacks.page && state.callbacks.page_mode == QM_SCAN_PAGE_NO_FILES &&
           state.settings.mechanism != QM_SCAN_FILE;
}

/// Draws the page into the window and saves it. An existing file that the page replaces stays until the page is saved
/// whole: a page that fails to arrive or to be saved costs no file.
Status page_keep(TW_state& state, page_run& run, const page_names& names, owned_image image, QM_HDC context) {
    if (state.settings.no_display == 0 && context) {
        dspl_image_render({*image, 0, state.page_window, context}).ignore();
    }
    const bool replaces = !state.multi_page || names.is_folder() || run.replaces_file;
    const save_request request{.format = static_cast<uint32_t>(run.format)};
    const existing_pages pages = replaces ? existing_pages::overwritten : existing_pages::kept;
    if (iQM_save_file(*image, names.current().c_str(), request, pages).failed()) return fail(QM_ERR_SAVE_FAILURE);
    run.replaces_file = false;
    return {};
}

/// One page: named, transferred, shown to the callback, kept. Gives whether another page follows. A failure leaves the
/// source's remaining transfers to the caller, which resets them.
Result<bool> page_take(TW_state& state, page_run& run, QM_HDC context) {
    std::optional<file_set_aside> replaced;
    if (run.names) {
        QM_TRY(run.names->before_page());
        if (run.is_file_transfer) {
            QM_TRY(TW_file_xfer_setup(state, run.names->current()));
            replaced.emplace(run.names->current());
        }
    }

    owned_image image;
    // The source ends the transfer that it began whatever stopped the library's side of it.
    const Status transferred = guarded([&] { return TW_transfer_dispatch(state, image, page_layout::shown); });
    const std::optional<uint16_t> pending = transfer_end(state);
    QM_TRY(transferred);
    if (replaced) replaced->replace();
    if (image) QM_TRY(bitonal_dark_first(*image));

    const scan_callbacks& callbacks = state.callbacks;
    const int32_t count = pending.value_or(0);
    bool goes_on = true;
    if (callbacks.page) {
        const char* name = run.names ? run.names->current().c_str() : "";
        // The page belongs to the callback from here on in the mode without files.
        const HQUIL handle = !image ? nullptr : run.has_no_files ? image.release()->handle() : image->handle();
        goes_on = callbacks.page(state.page_number, handle, count, name, callbacks.page_user) != 0;
    }
    ++state.page_number;

    if (image && run.names && !run.is_file_transfer && !run.has_no_files) {
        QM_TRY(page_keep(state, run, *run.names, std::move(image), context));
    }
    if (!goes_on) {
        transfers_reset(state);
        return false;
    }
    if (run.names) QM_TRY(run.names->after_page());
    return count != 0;
}

int32_t feeder_state(TW_state& state, const Status& pages) {
    if (pages.failed()) return -1;
    const auto loaded = tw_bool_try_read(state, CAP_FEEDERLOADED);
    return loaded ? (*loaded ? 1 : 0) : -1;
}

/// Names the run's pages. QM_ERR_FILE_NAME ends the acquisition before any page.
Status page_run_start(TW_state& state, page_run& run) {
    const scan_settings& settings = state.settings;
    run.is_file_transfer = settings.mechanism == QM_SCAN_FILE;
    run.has_no_files = is_no_file_mode(state);
    run.format = state.save_format;
    if (run.has_no_files) return {};
    // The source writes the file in the format of the settings; the compression stays the caller's.
    if (run.is_file_transfer) {
        run.format = static_cast<int32_t>(QM_SAVE_FORMAT(settings.file_format, saved_compression(run.format)));
    }
    const std::string_view working = run.is_file_transfer ? settings.transfer_file : state.pattern;
    const auto extension = QPr_get_filter_ext(saved_format_id(run.format));
    auto names = page_names::start(working, extension.value_or(""), state.multi_page,
                                   run.is_file_transfer ? longest_transfer_name : longest_page_name);
    if (names.failed()) return names.status();
    run.replaces_file =
        !run.is_file_transfer && !names.value().is_counted() && !names.value().is_folder() && settings.append == 0;
    run.names = std::move(names).value();
    return {};
}

/// The pages of one transfer-ready event. The session ends with them.
Status TW_page_loop(TW_state& state) {
    // The source holds its transfers ready until they are reset, and cannot be closed before: whatever stops the run
    // resets them.
    state.page_number = 1;
    page_run run;
    if (const Status named = guarded([&] { return page_run_start(state, run); }); named.failed()) {
        transfers_reset(state);
        TW_session_shutdown(state);
        return named;
    }

    Status pages;
    {
        const page_window_context context(state.page_window, !run.is_file_transfer);
        pages = guarded([&]() -> Status {
            TW_units_read(state);
            for (bool goes_on = true; goes_on;) goes_on = QM_TRY(page_take(state, run, context.get()));
            return {};
        });
        if (pages.failed()) transfers_reset(state);
        if (!run.is_file_transfer && state.settings.no_display == 0 && state.page_window) {
            const auto window = reinterpret_cast<HWND>(state.page_window);
            InvalidateRect(window, nullptr, FALSE);
            UpdateWindow(window);
        }
    }
    const bool is_set_up_failure = pages.code() == QM_ERR_FILE_NAME || pages.code() == QM_ERR_TW_TRANSFER_SETUP_SET;
    if (state.callbacks.end && !is_set_up_failure) {
        state.callbacks.end(state.page_number - 1, feeder_state(state, pages), state.callbacks.end_user);
    }
    TW_session_shutdown(state);
    return pages;
}

/// One message of a page acquisition, from the library's loop or the caller's. `event` says whether the source took
/// the message, also when what it brought failed: such a message is never dispatched.
Status page_event(TW_state& state, MSG& message, event_result& event) {
    event = event_process(state, message);
    switch (event.outcome) {
        case event_outcome::failed: return message_failed(state);
        case event_outcome::transfer_ready:
            if (TW_page_loop(state).failed()) return fail(QM_ERR_TW_SCAN_PAGES);
            return {};
        case event_outcome::close_request: return canceled_by_source(state);
        default: return {};
    }
}

Status pages_settings_store(TW_state& state, const char* pattern, int32_t format) {
    const std::string_view given = pattern ? pattern : "";
    if (given.size() > longest_page_name) return fail(QM_ERR_FILE_NAME, given.size(), longest_page_name);
    std::optional<filter> writer;
    if (state.settings.mechanism != QM_SCAN_FILE) {
        writer = built_in_filter(saved_format_id(format));
        if (!writer) return fail(QM_ERR_IMAGE_FORMAT, saved_format_id(format));
    }
    state.pattern = given;
    state.save_format = format;
    state.multi_page = writer && writer->appends_pages && state.settings.file_per_page == 0;
    return {};
}

Status acquire_pages(TW_state& state, QM_HWND window, const char* pattern, int32_t format, bool show_interface) {
    // A session that is open already keeps its pattern, format and windows.
    QM_TRY(require_no_session(state, QM_SCAN_MANAGER_FOR_REQUEST));
    state.session.parent = window;
    state.page_window = window;
    state.pattern.clear();
    if (!is_no_file_mode(state)) QM_TRY(pages_settings_store(state, pattern, format));

    session_guard session(state);
    if (session.open_manager().failed()) return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_FOR_REQUEST);
    if (TW_source_choose(state).failed()) return fail(QM_ERR_TW_DEFAULT_SOURCE_OPEN);
    if (TW_source_open(state).failed()) return fail(QM_ERR_TW_SOURCE_LOAD);
    if (TW_source_enable(state, show_interface, true).failed()) return fail(QM_ERR_TW_SOURCE_START);
    if (state.caller_pumps && state.settings.early_return != 0) {
        state.session.serves_hook = true;
        session.keep();
        return {};
    }

    MSG message{};
    while (state.session.manager_open) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) return quit_pass_on(state, message);
        if (got == -1) return message_failed(state);
        event_result event{};
        QM_TRY(page_event(state, message, event));
        if (!event.is_source_event) message_dispatch(message);
    }
    return {};
}

/// 0 also without a scanning record.
int32_t message_hook(void* message) {
    TW_state* state = twain_state();
    if (!state) return 0;
    state->caller_pumps = true;
    if (!message || !state->session.serves_hook || !state->session.source_open) return 0;
    event_result event{};
    // What failed is on the stack; the caller's loop only learns whether the message was the source's.
    page_event(*state, *static_cast<MSG*>(message), event).ignore();
    return event.is_source_event ? 1 : 0;
}

Status scan_pages(QM_HWND window, const char* pattern, int32_t format, bool show_interface) {
    return with_twain_state(
        [&](TW_state& state) { return acquire_pages(state, window, pattern, format, show_interface); });
}

}  // namespace

Status scan_acquire(QM_HWND window, bool show_interface, HQUIL* image) {
    return with_twain_state([&](TW_state& state) { return acquire_one(state, window, show_interface, image); });
}

QM_API int32_t QM_CALL QM_scan_acquire(QM_HWND window, int32_t show_interface, HQUIL* image) {
    return framed([&] { return scan_acquire(window, show_interface != 0, image); });
}

QM_API int32_t QM_CALL QM_scan_pages(QM_HWND window, const char* pattern, int32_t format, int32_t show_interface) {
    return framed([&] { return scan_pages(window, pattern, format, show_interface != 0); });
}

QM_API int32_t QM_CALL QM_scan_processTWmessage(void* message, int32_t /*ignored*/) {
    return guarded(0, [&] { return message_hook(message); });
}

}  // namespace qm
