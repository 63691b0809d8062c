#include "scan/state.hpp"

#include "core/frame.hpp"
#include "core/instance.hpp"
#include "core/memory.hpp"
#include "os/directory.hpp"
#include "os/file.hpp"

namespace qm {
namespace {

struct owned_state {
    mem_tag tag = mem_tag::none;
    TW_state* record = nullptr;
};

constinit owned_state state;

/// Every code is taken; one that names no setting changes nothing.
Status iQM_scan_cap_set_float(int32_t code, double value) {
    return with_twain_state([&](TW_state& twain) {
        scan_setting_set_float(twain.settings, code, value);
        return Status();
    });
}

}  // namespace

TW_state* twain_state() { return state.record; }

void TW_state_create() {
    const mem_tag tag = mem_unique_tag_get();
    auto* record = mem_new<TW_state>(tag);
    if (!record) {
        fail(QM_ERR_NO_MEMORY, tag, sizeof(TW_state)).ignore();
        return;
    }
    record->settings.transfer_file = default_transfer_file(OS_temp_folder(), OS_path_separator());
    state = {tag, record};
    inst_slot_claim(slot::twain, record);
}

void TW_state_free() {
    if (!state.record) return;
    inst_slot_release(slot::twain);
    mem_free_all(state.tag);
    state = {};
}

QM_API int32_t QM_CALL QM_scan_cap_set_int(int32_t code, intptr_t value) {
    return framed([&] {
        return with_twain_state([&](TW_state& twain) { return scan_setting_set_int(twain.settings, code, value); });
    });
}

QM_API int32_t QM_CALL QM_scan_cap_set_float(int32_t code, double value) {
    return framed([&] { return iQM_scan_cap_set_float(code, value); });
}

QM_API void QM_CALL QM_scan_capabilities_set(int32_t bits, const double* frame, int32_t x_resolution,
                                             int32_t y_resolution, int32_t brightness, int32_t contrast) {
    framed([&] {
        return with_twain_state([&](TW_state& twain) {
            return scan_capabilities_store(twain.settings, bits, frame, x_resolution, y_resolution, brightness,
                                           contrast);
        });
    });
}

QM_API int32_t QM_CALL QM_scan_CB_register(QM_function callback, int32_t type, int32_t /*ignored*/,
                                           const int32_t* extra, int32_t extra_count, void* user) {
    return framed([&] {
        return with_twain_state([&](TW_state& twain) {
            return scan_callback_register(twain.callbacks, callback, type, extra, extra_count, user);
        });
    });
}

}  // namespace qm
