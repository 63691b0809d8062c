// The scripted source's capabilities: the defaults of a small feeder scanner, and the containers in which they are
// answered and set.
#include <algorithm>
#include <cstring>

#include "support/scanner/session.hpp"

namespace scripted {
namespace {

// Bytes that one item takes in a container's list. The types not named here take 4, among them
// TWTY_FIX32 and the 32-bit integers.
uint32_t item_size(TW_UINT16 item_type) {
    switch (item_type) {
        case TWTY_INT8:
        case TWTY_UINT8: return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL: return 2;
        case TWTY_FRAME: return 16;
        case TWTY_STR32: return 34;
        default: return 4;
    }
}

// For an enumeration, current and fallback are indexes into the values; for a range or a single
// value they are values themselves. The list must fit the fixed array in capability. Fields not
// set here start at zero, so a capability can be written unless read_only is set later.
capability make(TW_UINT16 cap, TW_UINT16 container, TW_UINT16 item_type, std::initializer_list<uint32_t> values,
                uint32_t current = 0, uint32_t fallback = 0) {
    capability made{};
    made.cap = cap;
    made.container = container;
    made.item_type = item_type;
    made.count = static_cast<uint32_t>(values.size());
    std::copy(values.begin(), values.end(), made.values);
    made.current = current;
    made.fallback = fallback;
    return made;
}

capability one(TW_UINT16 cap, TW_UINT16 item_type, uint32_t value) {
    return make(cap, TWON_ONEVALUE, item_type, {}, value, value);
}

bool sixteen_bits(TW_UINT16 item_type) {
    return item_type == TWTY_INT16 || item_type == TWTY_UINT16 || item_type == TWTY_BOOL;
}

/// A value as the source compares it: signed, and fixed-point values in 1/65536.
double magnitude(TW_UINT16 item_type, uint32_t value) {
    switch (item_type) {
        // The upper half is dropped and the sign extended, so 0x0000ffff and 0xffffffff both count
        // as -1.
        case TWTY_INT16: return static_cast<int16_t>(value & 0xffff);
        case TWTY_INT32: return static_cast<int32_t>(value);
        case TWTY_FIX32: return fix32_value(fix32_of_bits(value));
        default: return sixteen_bits(item_type) ? value & 0xffff : value;
    }
}

/// The capability as answered now: two of them follow the feeder.
capability answered(const session& s, const capability& defined) {
    capability shown = defined;
    // Before the source is open the feeder counts as loaded, however many sheets there are.
    if (defined.cap == CAP_FEEDERLOADED) shown.current = s.sheets > 0 || s.state < source_open;
    if (defined.cap == CAP_SUPPORTEDCAPS) {
        // The list is built afresh for each answer, so it includes capabilities that a test has
        // added. It stops when the fixed array is full.
        shown.count = 0;
        for (const auto& [cap, ignored] : s.capabilities)
            if (shown.count < std::size(shown.values)) shown.values[shown.count++] = cap;
    }
    return shown;
}

// Turns the index of an enumeration into its value: a fallback of 3 among 75, 100, 150 and 200
// gives 200. An index past the end gives 0.
uint32_t default_value(const capability& c) {
    return c.container == TWON_ENUMERATION ? (c.fallback < c.count ? c.values[c.fallback] : 0) : c.fallback;
}

// Windows is little-endian, so the first bytes of each word are its low ones, and a 16-bit item
// takes just those two. Larger items, such as frames, get 4 bytes and keep the zeros of the fresh
// memory in the rest.
void put_items(uint8_t* list, TW_UINT16 item_type, const uint32_t* values, uint32_t count) {
    const uint32_t size = item_size(item_type);
    for (uint32_t i = 0; i < count; ++i) std::memcpy(list + i * size, &values[i], std::min<uint32_t>(size, 4));
}

/// A container in global memory, as the standard has the source allocate it for the application to free.
HGLOBAL container_of(const capability& c, TW_UINT16 container) {
    const uint32_t size = item_size(c.item_type);
    size_t bytes = sizeof(TW_ONEVALUE);
    // Counting from the offset of ItemList leaves out the placeholder item in the structure's
    // declaration. Three 16-bit items add 6 bytes.
    if (container == TWON_ENUMERATION) bytes = offsetof(TW_ENUMERATION, ItemList) + size * c.count;
    if (container == TWON_ARRAY) bytes = offsetof(TW_ARRAY, ItemList) + size * c.count;
    if (container == TWON_RANGE) bytes = sizeof(TW_RANGE);
    // GHND gives movable, zeroed memory, so the handle must be locked to get an address.
    HGLOBAL handle = GlobalAlloc(GHND, bytes);
    auto* memory = static_cast<uint8_t*>(GlobalLock(handle));
    switch (container) {
        case TWON_ENUMERATION: {
            auto* list = reinterpret_cast<TW_ENUMERATION*>(memory);
            *list = {c.item_type, c.count, c.current, c.fallback, {}};
            // The items must follow the assignment, which clears the start of the list.
            put_items(memory + offsetof(TW_ENUMERATION, ItemList), c.item_type, c.values, c.count);
            break;
        }
        case TWON_ARRAY: {
            auto* list = reinterpret_cast<TW_ARRAY*>(memory);
            list->ItemType = c.item_type;
            list->NumItems = c.count;
            put_items(memory + offsetof(TW_ARRAY, ItemList), c.item_type, c.values, c.count);
            break;
        }
        // A range keeps its minimum, maximum and step in the first three values.
        case TWON_RANGE:
            *reinterpret_cast<TW_RANGE*>(memory) = {c.item_type, c.values[0], c.values[1],
                                                    c.values[2], c.fallback,  c.current};
            break;
        default: *reinterpret_cast<TW_ONEVALUE*>(memory) = {c.item_type, current_value(c)};
    }
    GlobalUnlock(handle);
    return handle;
}

// Answers in the given container and notes the current value in the call record. The application
// owns the handle from here on.
answer give(const capability& c, TW_UINT16 container, TW_CAPABILITY& request, call& record) {
    request.ConType = container;
    request.hContainer = container_of(c, container);
    record.container = container;
    record.item_type = c.item_type;
    record.value = current_value(c);
    return {};
}

answer give_default(const capability& c, TW_CAPABILITY& request, call& record) {
    capability fallback = c;
    fallback.container = TWON_ONEVALUE;
    // Read from c and not from the copy, whose container has already changed: an enumeration's
    // index would otherwise be taken for the value itself.
    fallback.current = default_value(c);
    return give(fallback, TWON_ONEVALUE, request, record);
}

/// Takes a value from the application. Values that the source cannot hold are refused.
answer store(capability& c, uint32_t value) {
    switch (c.container) {
        case TWON_ENUMERATION:
            for (uint32_t i = 0; i < c.count; ++i) {
                // Compared by magnitude rather than by bits, as the application may fill the
                // unused upper half of a 16-bit value differently. What is kept is the index, not
                // the value.
                if (magnitude(c.item_type, c.values[i]) == magnitude(c.item_type, value)) {
                    c.current = i;
                    return {};
                }
            }
            return failed(TWCC_BADVALUE);
        case TWON_RANGE: {
            const double wanted = magnitude(c.item_type, value);
            // Both ends belong to the range: a brightness of 1000 is taken and 1001 is refused.
            if (wanted < magnitude(c.item_type, c.values[0]) || wanted > magnitude(c.item_type, c.values[1]))
                return failed(TWCC_BADVALUE);
            c.current = value;
            return {};
        }
        case TWON_ARRAY:
            // The single value replaces the whole list.
            c.values[0] = value;
            c.count = 1;
            return {};
        default: c.current = value; return {};
    }
}

// The container is recorded before any check, so refused attempts show up in the record too. The
// item type and value are added only once the container has been read.
answer set(capability& c, const TW_CAPABILITY& request, call& record) {
    record.container = request.ConType;
    if (c.read_only != 0) return failed(TWCC_CAPBADOPERATION);
    // The size is checked before the memory is read, so a block too small for a TW_ONEVALUE is
    // refused and not read past its end.
    if (request.ConType != TWON_ONEVALUE || request.hContainer == nullptr ||
        GlobalSize(request.hContainer) < sizeof(TW_ONEVALUE))
        return failed(TWCC_BADVALUE);
    const auto* given = static_cast<const TW_ONEVALUE*>(GlobalLock(request.hContainer));
    if (given == nullptr) return failed(TWCC_BADVALUE);
    // Copied so that the memory can be unlocked before the checks below, which may return early.
    const TW_ONEVALUE value = *given;
    GlobalUnlock(request.hContainer);
    record.item_type = value.ItemType;
    record.value = value.Item;
    // The 16-bit types stand in for one another, so a TWTY_BOOL capability accepts a TWTY_UINT16
    // value. Other types must match exactly.
    const bool alike = value.ItemType == c.item_type || (sixteen_bits(value.ItemType) && sixteen_bits(c.item_type));
    if (!alike) return failed(TWCC_BADVALUE);
    return store(c, value.Item);
}

}  // namespace

// Answers one capability message for the session. A message that has no case of its own is handled
// as a set.
answer capability_call(session& s, TW_UINT16 message, TW_CAPABILITY& request, call& record) {
    const auto found = s.capabilities.find(request.Cap);
    if (found == s.capabilities.end()) return failed(TWCC_BADCAP);
    capability& c = found->second;
    switch (message) {
        case MSG_GET: return give(answered(s, c), c.container, request, record);
        case MSG_GETCURRENT: {
            const capability shown = answered(s, c);
            // A test can name a container here to have the current value answered in that form
            // instead of as a single value.
            if (c.current_container != 0) return give(shown, c.current_container, request, record);
            capability now = shown;
            // The value must be looked up while the container is still the original one, since an
            // enumeration holds an index in current.
            now.current = current_value(shown);
            now.container = TWON_ONEVALUE;
            return give(now, TWON_ONEVALUE, request, record);
        }
        case MSG_GETDEFAULT: return give_default(answered(s, c), request, record);
        // An array keeps its list on a reset, because current and fallback play no part in what
        // container_of writes for it.
        case MSG_RESET:
            if (c.container == TWON_ENUMERATION) {
                c.current = c.fallback;
            } else if (c.container != TWON_ARRAY) {
                c.current = c.fallback;
            }
            return give(answered(s, c), c.container, request, record);
        default: return set(c, request, record);
    }
}

// The result 0 stands both for an unknown capability and for a current value of 0.
TW_UINT32 capability_current(const session& s, TW_UINT16 cap) {
    const auto found = s.capabilities.find(cap);
    return found == s.capabilities.end() ? 0 : current_value(answered(s, found->second));
}

// Sets a value from the source's side, so read_only does not stop it. An unknown capability or a
// value that store refuses changes nothing.
void capability_store(session& s, TW_UINT16 cap, TW_UINT32 value) {
    const auto found = s.capabilities.find(cap);
    if (found != s.capabilities.end()) static_cast<void>(store(found->second, value));
}

void default_capabilities(session& s) {
    // Both resolutions below start at index 3 of this list, which is 200.
    const auto resolutions = {fix32_bits(75),  fix32_bits(100), fix32_bits(150), fix32_bits(200),
                              fix32_bits(300), fix32_bits(400), fix32_bits(600)};
    // The trailing numbers are the current and default settings. For enumerations they are
    // indexes, so the pixel type starts as TWPT_RGB and the bit depth as 24; for ranges they are
    // values, such as 255 for the highlight. The transfer count 0xffff is -1 as a 16-bit number,
    // which in TWAIN means any number of images.
    const capability defined[] = {
        one(CAP_XFERCOUNT, TWTY_INT16, 0xffff),
        make(ICAP_COMPRESSION, TWON_ENUMERATION, TWTY_UINT16,
             {TWCP_NONE, TWCP_GROUP31DEOL, TWCP_GROUP32D, TWCP_GROUP4}),
        make(ICAP_PIXELTYPE, TWON_ENUMERATION, TWTY_UINT16, {TWPT_BW, TWPT_GRAY, TWPT_RGB, TWPT_PALETTE}, 2, 2),
        make(ICAP_BITDEPTH, TWON_ENUMERATION, TWTY_UINT16, {1, 8, 24}, 2, 2),
        make(ICAP_UNITS, TWON_ENUMERATION, TWTY_UINT16,
             {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PICAS, TWUN_POINTS, TWUN_TWIPS, TWUN_PIXELS}),
        make(ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY}),
        make(ICAP_IMAGEFILEFORMAT, TWON_ENUMERATION, TWTY_UINT16, {TWFF_TIFF, TWFF_BMP}, 1, 1),
        make(ICAP_XRESOLUTION, TWON_ENUMERATION, TWTY_FIX32, resolutions, 3, 3),
        make(ICAP_YRESOLUTION, TWON_ENUMERATION, TWTY_FIX32, resolutions, 3, 3),
        make(ICAP_BRIGHTNESS, TWON_RANGE, TWTY_FIX32, {fix32_bits(-1000), fix32_bits(1000), fix32_bits(1)}),
        make(ICAP_CONTRAST, TWON_RANGE, TWTY_FIX32, {fix32_bits(-1000), fix32_bits(1000), fix32_bits(1)}),
        make(ICAP_HIGHLIGHT, TWON_RANGE, TWTY_FIX32, {0, fix32_bits(255), fix32_bits(1)}, fix32_bits(255),
             fix32_bits(255)),
        make(ICAP_SHADOW, TWON_RANGE, TWTY_FIX32, {0, fix32_bits(255), fix32_bits(1)}),
        make(ICAP_PIXELFLAVOR, TWON_ENUMERATION, TWTY_UINT16, {TWPF_CHOCOLATE, TWPF_VANILLA}),
        one(ICAP_XSCALING, TWTY_FIX32, fix32_bits(1)),
        one(ICAP_YSCALING, TWTY_FIX32, fix32_bits(1)),
        one(ICAP_TILES, TWTY_BOOL, 0),
        one(ICAP_JPEGPIXELTYPE, TWTY_UINT16, 0),
        one(ICAP_CCITTKFACTOR, TWTY_UINT16, 4),
        one(ICAP_PIXELFLAVORCODES, TWTY_UINT16, 0),
        one(CAP_FEEDERENABLED, TWTY_BOOL, 0),
        one(CAP_FEEDERLOADED, TWTY_BOOL, 1),
        one(CAP_AUTOFEED, TWTY_BOOL, 0),
        one(CAP_DUPLEXENABLED, TWTY_BOOL, 0),
        make(CAP_SUPPORTEDCAPS, TWON_ARRAY, TWTY_UINT16, {}),
    };
    for (capability c : defined) {
        // These two are worked out by answered, so the application may not set them.
        if (c.cap == CAP_FEEDERLOADED || c.cap == CAP_SUPPORTEDCAPS) c.read_only = 1;
        s.capabilities[c.cap] = c;
    }
}

}  // namespace scripted
