/*
 * Turns a raw capability container into a container_view and converts numbers to and from
 * TW_FIX32. container_read tests the block's size before each part that it loads, and returns a
 * list only once list_items has shown that the block holds as many items as the source claims.
 * item and signed_item rely on this and read without tests of their own, so their callers must
 * keep the index below count.
 */
#include "scan/containers.hpp"

#include <cmath>
#include <cstring>

#include "quillmark/scan.h"

namespace qm {
namespace {

using namespace twain;

Status too_small(const_bytes block) { return fail(QM_ERR_TW_CONTAINER_LOCK, block.size(), QM_SCAN_CONTAINER_SHORT); }

/// A list of items after its head, of which the block must hold every one.
Result<const_bytes> list_items(const_bytes block, size_t head_size, uint16_t item_type, uint32_t count) {
    const size_t size = item_size(item_type);
    // A size of 0 would make the needed bytes equal to the head alone and let any count pass.
    if (size == 0) return fail(QM_ERR_TW_CONTAINER_LOCK, item_type, QM_SCAN_CONTAINER_SHORT);
    // Worked out in 64 bits: 0x40000000 items of 4 bytes would wrap to 0 in 32 bits and pass the
    // test below.
    const uint64_t needed = head_size + uint64_t{count} * size;
    if (needed > block.size()) return too_small(block);
    return block.subspan(head_size, static_cast<size_t>(needed - head_size));
}

}  // namespace

uint32_t container_view::item(uint32_t index) const {
    switch (item_size(item_type)) {
        case 1: return items[index];
        case 2: return load_le<uint16_t>(&items[size_t{index} * 2]);
        default: return load_le<uint32_t>(&items[size_t{index} * 4]);
    }
}

// 0xFFFE becomes 0xFFFFFFFE (-2) for INT16 and stays 0x0000FFFE (65534) for UINT16.
uint32_t container_view::signed_item(uint32_t index) const {
    const uint32_t value = item(index);
    return item_type == TWTY_INT16 ? static_cast<uint32_t>(int32_t{static_cast<int16_t>(value)}) : value;
}

Result<container_view> container_read(uint16_t type, const_bytes block) {
    container_view view;
    view.type = type;
    if (block.size() < sizeof(TW_UINT16)) return too_small(block);
    view.item_type = load_le<uint16_t>(block.data());
    switch (type) {
        case TWON_ONEVALUE: {
            if (block.size() < sizeof(TW_ONEVALUE)) return too_small(block);
            view.count = 1;
            view.values[0] = load_le<uint32_t>(&block[offsetof(TW_ONEVALUE, Item)]);
            return view;
        }
        case TWON_RANGE: {
            if (block.size() < sizeof(TW_RANGE)) return too_small(block);
            view.count = 3;
            // The five values lie packed behind the 2-byte item type, at offsets 2, 6, 10, 14 and
            // 18.
            for (size_t i = 0; i < 5; ++i) view.values[i] = load_le<uint32_t>(&block[sizeof(TW_UINT16) + i * 4]);
            return view;
        }
        case TWON_ENUMERATION: {
            if (block.size() < sizeof(TW_ENUMERATION_HEAD)) return too_small(block);
            view.count = load_le<uint32_t>(&block[offsetof(TW_ENUMERATION_HEAD, NumItems)]);
            view.current_index = load_le<uint32_t>(&block[offsetof(TW_ENUMERATION_HEAD, CurrentIndex)]);
            view.default_index = load_le<uint32_t>(&block[offsetof(TW_ENUMERATION_HEAD, DefaultIndex)]);
            view.items = QM_TRY(list_items(block, sizeof(TW_ENUMERATION_HEAD), view.item_type, view.count));
            return view;
        }
        case TWON_ARRAY: {
            if (block.size() < sizeof(TW_ARRAY_HEAD)) return too_small(block);
            view.count = load_le<uint32_t>(&block[offsetof(TW_ARRAY_HEAD, NumItems)]);
            view.items = QM_TRY(list_items(block, sizeof(TW_ARRAY_HEAD), view.item_type, view.count));
            return view;
        }
        default: return fail(QM_ERR_TW_CONTAINER_TYPE, type, QM_SCAN_CONTAINER_UNKNOWN);
    }
}

// Bits above the item's width do not belong to it and are dropped: 0x1234FFFF gives 0xFFFFFFFF as
// INT16 and 0x0000FFFF as UINT16. FIX32 needs all 32 bits and passes unchanged.
uint32_t one_value_item(uint16_t item_type, uint32_t item) {
    switch (item_type) {
        case TWTY_UINT8: return item & 0xff;
        case TWTY_INT16: return static_cast<uint32_t>(int32_t{static_cast<int16_t>(item & 0xffff)});
        case TWTY_UINT16:
        case TWTY_BOOL: return item & 0xffff;
        default: return item;
    }
}

TW_FIX32 fix32_of_bits(uint32_t bits) {
    TW_FIX32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint32_t bits_of_fix32(TW_FIX32 value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double TW_fix32_to_double(uint32_t bits) {
    const TW_FIX32 value = fix32_of_bits(bits);
    return value.Whole + value.Frac / 65536.0;
}

uint32_t TW_double_to_fix32(double value) {
    // Rounded to the nearest step on both sides of 0, so that -0.25 stays -0.25. Values beyond what 16 whole bits
    // hold keep their low bits, as the cast of a wider number would.
    const double scaled = std::trunc(value * 65536.0 + (value < 0 ? -0.5 : 0.5));
    // The clamp keeps the cast to int64_t defined for huge values and infinities, and fmin turns
    // NaN into 9.0e18.
    const auto whole = static_cast<int64_t>(std::fmax(std::fmin(scaled, 9.0e18), -9.0e18));
    const auto fixed = static_cast<uint32_t>(whole);
    // For -0.25 the number of steps is -16384, or 0xFFFFC000, which splits into Whole -1 and Frac
    // 0xC000: -1 + 0.75.
    return bits_of_fix32({static_cast<TW_INT16>(fixed >> 16), static_cast<TW_UINT16>(fixed & 0xffff)});
}

ratio TW_fix32_to_ratio(TW_FIX32 value) {
    if (value.Frac == 0) return {static_cast<uint32_t>(int32_t{value.Whole}), 1};
    // 1.5 gives 98304/65536. The sum fits int32_t for every Whole and Frac. A negative number ends
    // up as two's complement in the unsigned numerator.
    return {static_cast<uint32_t>(int32_t{value.Whole} * 65536 + value.Frac), 65536};
}

}  // namespace qm
