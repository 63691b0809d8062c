// The capability query: one question to the chosen source, whose answer the value getters then hand out.
#include <algorithm>
#include <cstring>

#include "core/frame.hpp"
#include "scan/capabilities.hpp"
#include "scan/negotiation.hpp"
#include "scan/session.hpp"

namespace qm {
namespace {

using namespace twain;

bool is_one_of(uint16_t type, std::initializer_list<uint16_t> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

int32_t value_type_of(uint16_t item_type) {
    switch (item_type) {
        case TWTY_BOOL: return QM_SCAN_VALUE_BOOL;
        case TWTY_UINT16: return QM_SCAN_VALUE_UINT16;
        case TWTY_UINT8: return QM_SCAN_VALUE_UINT8;
        case TWTY_INT16: return QM_SCAN_VALUE_INT16;
        case TWTY_FIX32: return QM_SCAN_VALUE_FIX32;
        default: return QM_SCAN_VALUE_OTHER;
    }
}

int32_t kind_of(uint16_t container) {
    switch (container) {
        case TWON_ONEVALUE: return QM_SCAN_ONE_VALUE;
        case TWON_ENUMERATION: return QM_SCAN_ENUMERATION;
        case TWON_RANGE: return QM_SCAN_RANGE;
        case TWON_ARRAY: return QM_SCAN_ARRAY;
        default: return 0;
    }
}

Status values_allocate(capability_answer& answer, uint32_t count) {
    answer.values.assign(count, stored_value{0, 0});
    answer.has_values = true;
    return {};
}

Status one_value_store(capability_answer& answer, const container_view& container) {
    answer.count = 1;
    if (is_one_of(container.item_type, {TWTY_INT32, TWTY_UINT32})) {
        return fail(QM_ERR_TW_CONTAINER_UNSUPPORTED, container.item_type);
    }
    if (is_one_of(container.item_type, {TWTY_INT16, TWTY_UINT8, TWTY_UINT16, TWTY_BOOL, TWTY_FIX32})) {
        answer.current_value = one_value_item(container.item_type, container.values[0]);
        answer.has_current = true;
    }
    return {};
}

Status enumeration_store(capability_answer& answer, const container_view& container) {
    answer.count = static_cast<int32_t>(container.count);
    if (!is_one_of(container.item_type, {TWTY_BOOL, TWTY_UINT16, TWTY_FIX32})) {
        return fail(QM_ERR_TW_CONTAINER_UNSUPPORTED, container.item_type);
    }
    QM_TRY(values_allocate(answer, container.count));
    for (uint32_t i = 0; i < container.count; ++i) answer.values[i] = {container.item(i), 1};
    if (container.default_index < container.count) {
        answer.default_value = container.item(container.default_index);
        answer.has_default = true;
    }
    if (container.current_index < container.count) {
        answer.current_value = container.item(container.current_index);
        answer.has_current = true;
    }
    return {};
}

Status range_store(capability_answer& answer, const container_view& container) {
    answer.count = 3;
    const uint16_t type = container.item_type;
    answer.default_value = one_value_item(type, container.values[3]);
    answer.current_value = one_value_item(type, container.values[4]);
    answer.has_default = answer.has_current = true;
    QM_TRY(values_allocate(answer, 3));
    if (!is_one_of(type, {TWTY_INT16, TWTY_UINT16, TWTY_BOOL, TWTY_FIX32})) {
        return fail(QM_ERR_TW_CONTAINER_UNSUPPORTED, type);
    }
    for (uint32_t i = 0; i < 3; ++i) answer.values[i] = {one_value_item(type, container.values[i]), 1};
    return {};
}

Status array_store(capability_answer& answer, const container_view& container, uint16_t capability) {
    answer.count = static_cast<int32_t>(container.count);
    if (!is_one_of(container.item_type, {TWTY_UINT8, TWTY_UINT16, TWTY_BOOL, TWTY_FIX32})) {
        return fail(QM_ERR_TW_CONTAINER_UNSUPPORTED, container.item_type);
    }
    QM_TRY(values_allocate(answer, container.count));
    // The list of supported capabilities comes in the library's own ids.
    const bool names_capabilities = capability == CAP_SUPPORTEDCAPS && container.item_type == TWTY_UINT16;
    first_failure unknown;
    for (uint32_t i = 0; i < container.count; ++i) {
        uint32_t value = container.item(i);
        if (names_capabilities) {
            const auto id = TW_cap_id_from_twain(static_cast<uint16_t>(value));
            unknown.add(id.status());
            value = static_cast<uint32_t>(id.ok() ? id.value() : -1);
        }
        if (container.count == 1) {
            answer.current_value = value;
            answer.has_current = true;
        } else {
            answer.values[i] = {value, 1};
        }
    }
    return unknown.status;
}

Status answer_store(capability_answer& answer, const container_view& container, uint16_t capability) {
    answer.container = container.type;
    answer.item_type = container.item_type;
    answer.next = 0;
    switch (container.type) {
        case TWON_ONEVALUE: return one_value_store(answer, container);
        case TWON_ENUMERATION: return enumeration_store(answer, container);
        case TWON_RANGE: return range_store(answer, container);
        case TWON_ARRAY: return array_store(answer, container, capability);
        default: return {};
    }
}

Status capability_ask(TW_state& state, uint16_t capability) {
    TW_CAPABILITY record{capability, TWON_DONTCARE16, nullptr};
    const uint16_t answer = source_call(state, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &record);
    if (answer == TWRC_FAILURE) return condition_fail(state, QM_SCAN_ONE_POINT, QM_SCAN_ONE_POINT);
    if (answer != TWRC_SUCCESS) return fail(QM_ERR_TW_CAP_QUERY_FAILED, QM_SCAN_ONE_POINT, QM_SCAN_ONE_POINT);
    source_container container(record.hContainer);
    const const_bytes block = QM_TRY(container.lock());
    const auto view = container_read(record.ConType, block);
    // Containers of other kinds store nothing.
    if (view.failed()) return view.status().code() == QM_ERR_TW_CONTAINER_TYPE ? Status() : view.status();
    return answer_store(state.answer, view.value(), capability);
}

/// The feeder must be on for a question about its paper. Gives whether this switched it on.
Result<bool> feeder_on_for_question(TW_state& state, int32_t id) {
    const auto enabled = TW_cap_get_current(state, CAP_FEEDERENABLED, TWTY_BOOL);
    if (enabled.failed()) return fail(QM_ERR_TW_CAP_QUERY, id, QM_SCAN_QUERY_FEEDER_UNREAD);
    if (enabled.value() != 0) return false;
    if (TW_feeder_enable_set(state, true).failed()) {
        fail(QM_ERR_TW_FEEDER_SET, 0, QM_SCAN_ONE_POINT).ignore();
        return fail(QM_ERR_TW_CAP_QUERY, id, QM_SCAN_QUERY_FEEDER_UNSET);
    }
    return true;
}

Status cap_query(TW_state& state, QM_HWND window, int32_t id, int32_t* kind, int32_t* value_type, int32_t* count) {
    QM_TRY(write_required(kind, 0));
    QM_TRY(write_required(value_type, 0));
    QM_TRY(write_required(count, 0));
    // The last answer stays too.
    QM_TRY(require_no_session(state, QM_SCAN_MANAGER_FOR_REQUEST));
    state.session.parent = window;
    state.answer = {};
    const uint16_t capability = QM_TRY(TW_cap_id_to_twain(id));

    session_guard session(state);
    if (session.open_manager().failed()) return fail(QM_ERR_TW_MANAGER_OPEN, 0, QM_SCAN_MANAGER_FOR_REQUEST);
    if (TW_source_choose(state).failed()) return fail(QM_ERR_TW_DEFAULT_SOURCE_OPEN);
    if (TW_source_open(state).failed()) return fail(QM_ERR_TW_SOURCE_LOAD);

    bool switched_feeder = false;
    if (capability == CAP_AUTOFEED || capability == CAP_FEEDERLOADED) {
        switched_feeder = QM_TRY(feeder_on_for_question(state, id));
    }
    // A question that runs out of memory keeps no part of its answer, and still switches the feeder back off.
    const Status asked = guarded([&] { return capability_ask(state, capability); });
    if (switched_feeder) TW_feeder_enable_set(state, false).ignore();
    if (asked.code() == QM_ERR_NO_MEMORY) state.answer = {};
    *kind = kind_of(state.answer.container);
    *value_type = value_type_of(state.answer.item_type);
    *count = state.answer.count;
    return asked;
}

/// Writes one value in the width of its type.
Status value_give(uint16_t item_type, uint32_t value, void* target) {
    switch (item_type) {
        case TWTY_BOOL: {
            const auto truth = static_cast<int32_t>(value);
            std::memcpy(target, &truth, sizeof truth);
            return {};
        }
        case TWTY_UINT16:
        case TWTY_INT16: {
            const auto narrow = static_cast<uint16_t>(value);
            std::memcpy(target, &narrow, sizeof narrow);
            return {};
        }
        case TWTY_UINT8: {
            const auto byte = static_cast<uint8_t>(value);
            std::memcpy(target, &byte, sizeof byte);
            return {};
        }
        case TWTY_FIX32: {
            const double number = TW_fix32_to_double(value);
            std::memcpy(target, &number, sizeof number);
            return {};
        }
        default: return fail(QM_ERR_TW_CAP_ITEM_TYPE, item_type);
    }
}

Status next_value_get(TW_state& state, QM_HWND window, void* target) {
    state.session.parent = window;
    QM_TRY(require(target));
    capability_answer& answer = state.answer;
    if (answer.next >= answer.count) return fail(QM_ERR_TW_NO_MORE_VALUES, answer.next, answer.count);
    // The index moves on whatever this value is, so that a caller's loop over the list ends.
    const int32_t index = answer.next++;
    if (!answer.has_values || index >= std::ssize(answer.values)) {
        return fail(QM_ERR_TW_CAP_STORAGE, QM_SCAN_ONE_POINT, QM_SCAN_ONE_POINT);
    }
    if (value_type_of(answer.item_type) == QM_SCAN_VALUE_OTHER) return fail(QM_ERR_TW_CAP_ITEM_TYPE, answer.item_type);
    const stored_value& value = answer.values[index];
    if (!value.stored) return fail(QM_ERR_TW_NO_NEXT_VALUE, index, QM_SCAN_ONE_POINT);
    return value_give(answer.item_type, value.value, target);
}

Status stored_value_get(TW_state& state, QM_HWND window, void* target, bool is_default) {
    state.session.parent = window;
    QM_TRY(require(target));
    const capability_answer& answer = state.answer;
    if (value_type_of(answer.item_type) == QM_SCAN_VALUE_OTHER && answer.container != 0) {
        return fail(QM_ERR_TW_CAP_ITEM_TYPE, answer.item_type);
    }
    if (is_default && !answer.has_default) return fail(QM_ERR_TW_NO_DEFAULT_VALUE, 0, QM_SCAN_ONE_POINT);
    if (!is_default && !answer.has_current) return fail(QM_ERR_TW_NO_CURRENT_VALUE, 0, QM_SCAN_ONE_POINT);
    return value_give(answer.item_type, is_default ? answer.default_value : answer.current_value, target);
}

}  // namespace

QM_API int32_t QM_CALL QM_scan_cap_query(QM_HWND window, int32_t capability, int32_t* container, int32_t* value_type,
                                         int32_t* count) {
    return framed([&] {
        return with_twain_state(
            [&](TW_state& state) { return cap_query(state, window, capability, container, value_type, count); });
    });
}

QM_API int32_t QM_CALL QM_scan_cap_get_next_value(QM_HWND window, void* value) {
    return framed(
        [&] { return with_twain_state([&](TW_state& state) { return next_value_get(state, window, value); }); });
}

QM_API int32_t QM_CALL QM_scan_cap_get_default_value(QM_HWND window, void* value) {
    return framed([&] {
        return with_twain_state([&](TW_state& state) { return stored_value_get(state, window, value, true); });
    });
}

QM_API int32_t QM_CALL QM_scan_cap_get_current_value(QM_HWND window, void* value) {
    return framed([&] {
        return with_twain_state([&](TW_state& state) { return stored_value_get(state, window, value, false); });
    });
}

}  // namespace qm
