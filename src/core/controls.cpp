#include "core/controls.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/frame.hpp"
#include "core/instance.hpp"
#include "core/modules.hpp"

namespace qm {
namespace {

namespace at = options_at;

enum class field : uint8_t {
    word,
    half,           // 16 bits
    signed_half,    // given as 16 bits, stored as 32
    flag,           // stored as 0 or 1
    negated_flag,   // stored as 1 or 0
    scan_count,     // stored as 0 when there is no room for so many scans
    scan_limit,     // likewise, judged by its low 16 bits
    unread_word,    // has no get
    unread_double,  // likewise
    text,
};

struct control {
    int32_t code;  // 0 for a word that only has a default
    uint16_t offset;
    int32_t initial;  // for a text, its size
    field kind = field::word;
};

constexpr int32_t no_code = 0;

constexpr control controls[] = {
    {QM_CONTROL_BMP_TOP_DOWN, at::bmp, 0},
    {QM_CONTROL_BMP_HEADER, at::bmp + 4, 1},
    {QM_CONTROL_BMP_GRAY16, at::bmp + 12, 0},
    {QM_CONTROL_BMP_GRAY16_MODE, at::bmp + 16, 0},

    {QM_CONTROL_EPS_PREVIEW, at::eps, 0},
    {QM_CONTROL_EPS_PLACEMENT, at::eps + 8, 2},
    {QM_CONTROL_EPS_RESERVED, at::eps + 12, 0},
    {QM_CONTROL_EPS_PAGE_WIDTH, at::eps + 16, 8500},
    {QM_CONTROL_EPS_PAGE_HEIGHT, at::eps + 20, 11000},
    {no_code, at::eps + 24, 250},  // the four margins
    {no_code, at::eps + 28, 250},
    {no_code, at::eps + 32, 250},
    {no_code, at::eps + 36, 250},
    {QM_CONTROL_EPS_X_RESOLUTION, at::eps + 40, 300},
    {QM_CONTROL_EPS_Y_RESOLUTION, at::eps + 44, 300},
    {QM_CONTROL_EPS_ENCODING, at::eps + 48, 3},

    {QM_CONTROL_FAX_FILL_ORDER, at::fax + 8, 1},
    {QM_CONTROL_FAX_K_FACTOR, at::fax + 16, 2},

    {QM_CONTROL_JPEG_THUMBNAIL, at::jpeg, 0},
    {QM_CONTROL_JPEG_THUMBNAIL_WIDTH, at::jpeg + 4, 16},
    {QM_CONTROL_JPEG_THUMBNAIL_HEIGHT, at::jpeg + 8, 16},
    {QM_CONTROL_JPEG_ALPHA, at::jpeg + 16, 0},
    {QM_CONTROL_JPEG_QUALITY, at::jpeg + 20, 75},
    {QM_CONTROL_JPEG_SAMPLING, at::jpeg + 24, 3, field::half},
    {QM_CONTROL_JPEG_OPTIMIZE, at::jpeg + 32, 0},
    {QM_CONTROL_JPEG_PREDICTOR, at::jpeg + 36, 1},
    {QM_CONTROL_JPEG_MODE, at::jpeg + 40, QM_JPEG_MODE_SEQUENTIAL},
    {QM_CONTROL_JPEG_RESERVED, at::jpeg + 44, 0},
    {QM_CONTROL_JPEG_SCANS_TO_READ, at::jpeg + 48, 0, field::scan_limit},
    {QM_CONTROL_JPEG_SCAN_COUNT, at::jpeg + 52, 11, field::scan_count},
    {QM_CONTROL_JPEG_LAB, at::jpeg + 60, 0, field::unread_word},
    {QM_CONTROL_JPEG_LAB_L_OFFSET, at::jpeg + 64, -14, field::unread_double},
    {QM_CONTROL_JPEG_LAB_A_OFFSET, at::jpeg + 72, 5, field::unread_double},
    {QM_CONTROL_JPEG_LAB_B_OFFSET, at::jpeg + 80, 4, field::unread_double},
    {no_code, at::jpeg + 88, 21},  // its own format id

    {QM_CONTROL_KFX_OPTION, at::kfx + 4, 0},
    {QM_CONTROL_PICT_VERSION_1, at::pict + 4, 0},
    {QM_CONTROL_PSD_LAYER_MASK, at::psd + 8, 0},
    {QM_CONTROL_PNG_LEVEL, at::png + 12, 6},
    {QM_CONTROL_SGI_RUN_LENGTH, at::sgi, 0},
    {QM_CONTROL_WMF_RENDER, at::wmf + 12, 1},
    {QM_CONTROL_XWD_PIXMAP_KIND, at::xwd, 2},

    {QM_CONTROL_TGA_ALPHA, at::tga, 0},
    {QM_CONTROL_TGA_16_BITS, at::tga + 32, 0},
    {QM_CONTROL_TGA_THUMBNAIL, at::tga + 36, 1},
    {QM_CONTROL_TGA_THUMBNAIL_WIDTH, at::tga + 40, 16},
    {QM_CONTROL_TGA_THUMBNAIL_HEIGHT, at::tga + 44, 16},

    {QM_CONTROL_TIFF_DATE_TIME, at::tiff, 20, field::text},
    {QM_CONTROL_TIFF_DOCUMENT_NAME, at::tiff + 20, 256, field::text},
    {QM_CONTROL_TIFF_DIRECTORY_LAST, at::tiff + 276, 0, field::negated_flag},
    {QM_CONTROL_TIFF_LAYOUT, at::tiff + 280, QM_TIFF_LAYOUT_STRIPS_BY_COUNT, field::half},
    {QM_CONTROL_TIFF_STRIP_SIZE, at::tiff + 284, 32768},
    {QM_CONTROL_TIFF_STRIP_COUNT, at::tiff + 288, 1},
    {QM_CONTROL_TIFF_TILE_WIDTH, at::tiff + 292, 64},
    {QM_CONTROL_TIFF_TILE_HEIGHT, at::tiff + 296, 64},
    {QM_CONTROL_TIFF_TILES_ACROSS, at::tiff + 300, 10},
    {QM_CONTROL_TIFF_TILES_DOWN, at::tiff + 304, 10},
    {QM_CONTROL_TIFF_BIG_ENDIAN, at::tiff + 308, 0, field::flag},
    {QM_CONTROL_TIFF_PHOTOMETRIC, at::tiff + 312, 0, field::signed_half},
    {QM_CONTROL_TIFF_PLANAR, at::tiff + 316, 0},
    {QM_CONTROL_TIFF_FILL_ORDER, at::tiff + 320, 1, field::half},
    {QM_CONTROL_TIFF_CLASS_F, at::tiff + 324, 0},
    {QM_CONTROL_TIFF_GRAY16_STRETCH, at::tiff + 328, 1},
    {QM_CONTROL_TIFF_ASSUMED_COMPRESSION, at::tiff + 332, 0},
    {QM_CONTROL_TIFF_NEW_JPEG, at::tiff + 336, 1},
    {QM_CONTROL_TIFF_PALETTE_AS_GRAY, at::tiff + 340, 0},
    {QM_CONTROL_TIFF_SUBFILE_TYPE, at::tiff + 344, 255},
    {QM_CONTROL_TIFF_PAGE_NUMBER, at::tiff + 348, 1},

    {QM_CONTROL_TEXT_X_RESOLUTION, at::text, 200},
    {QM_CONTROL_TEXT_Y_RESOLUTION, at::text + 4, 200},
    {QM_CONTROL_TEXT_LEFT_MARGIN, at::text + 8, 1000},
    {QM_CONTROL_TEXT_TOP_MARGIN, at::text + 12, 1000},
    {QM_CONTROL_TEXT_RIGHT_MARGIN, at::text + 16, 1000},
    {QM_CONTROL_TEXT_BOTTOM_MARGIN, at::text + 20, 1000},
    {QM_CONTROL_TEXT_PAGE_WIDTH, at::text + 24, 8500},
    {QM_CONTROL_TEXT_PAGE_HEIGHT, at::text + 28, 11000},
    {QM_CONTROL_TEXT_POINT_SIZE, at::text + 32, 10},
    {QM_CONTROL_TEXT_TAB_SIZE, at::text + 36, 3},
    {QM_CONTROL_TEXT_BOLD, at::text + 40, 0},
    {QM_CONTROL_TEXT_ITALIC, at::text + 44, 0},
    {QM_CONTROL_TEXT_FACE, at::text + 48, 32, field::text},
    {QM_CONTROL_TEXT_LINES_PER_PAGE, at::text + 80, 0},
    {QM_CONTROL_TEXT_LINE_CHARACTERS, at::text + 84, 0},
    {QM_CONTROL_TEXT_FORMATTED, at::text + 88, 0},

    {no_code, at::gif, 89},  // the version
    {no_code, at::dcx, 1},
    {no_code, at::dcx + 4, 1},
    {no_code, at::iff, 1},  // these three write run-length coded rows
    {no_code, at::pcx, 1},
    {no_code, at::sun, 1},
    {no_code, at::avi, 1},
    {no_code, at::raw + 32, 1},
};

constexpr JPG_scan_spec JPG_scan_script_default[] = {
    {0, 0, 7, 1, 0},  {1, 5, 7, 1, 1},  {1, 5, 7, 1, 2},  {1, 5, 7, 1, 3},  {0, 0, 0, 0, 0},  {6, 63, 7, 1, 1},
    {6, 63, 7, 1, 2}, {6, 63, 7, 1, 3}, {1, 63, 0, 0, 1}, {1, 63, 0, 0, 2}, {1, 63, 0, 0, 3},
};

constexpr bool script_address_fits = sizeof(void*) == sizeof(JPG_option_block::scan_script);
constexpr int32_t many_strips_size = 65536;

using option_bytes = std::array<uint8_t, at::end>;

struct image_control_block {
    option_bytes options{};
    std::array<JPG_scan_spec, scan_script_room> scan_script{};
};

constinit image_control_block block;

const control* find_control(int32_t code) {
    const auto* found = std::ranges::find(controls, code, &control::code);
    return code == no_code || found == std::end(controls) ? nullptr : found;
}

void store_number(const control& option, int32_t value, std::span<uint8_t, at::end> options = block.options) {
    const auto keep_below_room = [&](uint32_t judged) { return judged < scan_script_room ? value : 0; };
    uint8_t* place = &options[option.offset];
    switch (option.kind) {
        case field::half: return store_le<int16_t>(place, static_cast<int16_t>(value));
        case field::signed_half: return store_le<int32_t>(place, static_cast<int16_t>(value));
        case field::flag: return store_le<int32_t>(place, value != 0);
        case field::negated_flag: return store_le<int32_t>(place, value == 0);
        case field::scan_count: return store_le<int32_t>(place, keep_below_room(value));
        case field::scan_limit: return store_le<int32_t>(place, keep_below_room(static_cast<uint16_t>(value)));
        default: return store_le<int32_t>(place, value);
    }
}

void store_number(int32_t code, int32_t value) { store_number(*find_control(code), value); }

int32_t stored_number(int32_t code) { return load_le<int32_t>(&block.options[find_control(code)->offset]); }

Status store_value(const control& option, intptr_t value) {
    if (option.kind != field::text && option.kind != field::unread_double) {
        store_number(option, static_cast<int32_t>(value));
        return {};
    }

    const auto* source = reinterpret_cast<const char*>(value);
    QM_TRY(require(source));
    auto* place = reinterpret_cast<char*>(&block.options[option.offset]);
    if (option.kind == field::unread_double) {
        std::memcpy(place, source, sizeof(double));
    } else {
        std::memset(place, 0, option.initial);
        write_text(place, option.initial, {source, strnlen(source, option.initial)});
    }
    return {};
}

Status read_value(const control& option, void* value) {
    QM_TRY(require(value));
    const uint8_t* place = &block.options[option.offset];
    switch (option.kind) {
        case field::half:
        case field::signed_half: std::memcpy(value, place, sizeof(int16_t)); break;
        case field::negated_flag: store_le<int32_t>(value, load_le<int32_t>(place) == 0); break;
        case field::text: std::memcpy(value, place, option.initial); break;
        default: std::memcpy(value, place, sizeof(int32_t)); break;
    }
    return {};
}

std::span<JPG_scan_spec> scans_in_use() {
    return std::span(block.scan_script).first(stored_number(QM_CONTROL_JPEG_SCAN_COUNT));
}

Status store_scan_script(const JPG_scan_spec* first_scan) {
    if (scans_in_use().empty()) return {};
    QM_TRY(require(first_scan));
    const std::span script(first_scan, scans_in_use().size());
    if (!JPG_scan_script_validate(script)) return fail(QM_ERR_JPEG_SCAN_SCRIPT);
    std::memmove(scans_in_use().data(), script.data(), script.size_bytes());
    return {};
}

Status read_scan_script(void* value) {
    QM_TRY(require(value));
    std::memmove(value, scans_in_use().data(), scans_in_use().size_bytes());
    return {};
}

void store_one_strip(bool one_strip) {
    if (one_strip) {
        store_number(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_STRIPS_BY_COUNT);
        store_number(QM_CONTROL_TIFF_STRIP_COUNT, 1);
    } else {
        store_number(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_STRIPS_BY_SIZE);
        store_number(QM_CONTROL_TIFF_STRIP_SIZE, many_strips_size);
    }
}

bool has_one_strip() {
    return stored_number(QM_CONTROL_TIFF_LAYOUT) == QM_TIFF_LAYOUT_STRIPS_BY_COUNT &&
           stored_number(QM_CONTROL_TIFF_STRIP_COUNT) == 1;
}

void store_defaults(std::span<uint8_t, at::end> options) {
    for (const control& option : controls) {
        if (option.kind == field::unread_double) {
            store_le<uint64_t>(&options[option.offset], std::bit_cast<uint64_t>(static_cast<double>(option.initial)));
        } else if (option.kind != field::text) {
            store_number(option, option.initial, options);
        }
    }
}

}  // namespace

void iQM_image_control_block_create() {
    block = {};
    store_defaults(block.options);
    std::ranges::copy(JPG_scan_script_default, block.scan_script.begin());
    if constexpr (script_address_fits) {
        store_le<uintptr_t>(&block.options[at::jpeg + offsetof(JPG_option_block, scan_script)],
                            reinterpret_cast<uintptr_t>(block.scan_script.data()));
    }
    inst_slot_claim(slot::image_controls, &block);
}

const_bytes option_block(uint32_t offset, uint32_t size) { return const_bytes(block.options).subspan(offset, size); }

std::vector<uint8_t> default_option_block(uint32_t offset, uint32_t size) {
    option_bytes options{};
    store_defaults(options);
    const const_bytes defaults = const_bytes(options).subspan(offset, size);
    return {defaults.begin(), defaults.end()};
}

JPG_option_block jpeg_option_block() {
    JPG_option_block options;
    std::memcpy(&options, &block.options[at::jpeg], sizeof options);
    return options;
}

std::span<const JPG_scan_spec> jpeg_scan_script(const JPG_option_block& options) {
    if (options.scan_count < 0 || options.scan_count >= scan_script_room) return {};
    const bool has_address = script_address_fits && options.scan_script != 0;
    const auto* first_scan =
        has_address ? reinterpret_cast<const JPG_scan_spec*>(uintptr_t{options.scan_script}) : block.scan_script.data();
    return {first_scan, static_cast<size_t>(options.scan_count)};
}

Status iQM_image_control_set(int32_t code, intptr_t value) {
    if (const control* option = find_control(code)) return store_value(*option, value);
    if (code == QM_CONTROL_JPEG_SCAN_SCRIPT) return store_scan_script(reinterpret_cast<const JPG_scan_spec*>(value));
    if (code == QM_CONTROL_TIFF_ONE_STRIP) {
        store_one_strip(static_cast<uint16_t>(value) != 0);
        return {};
    }
    return QPr_ext_image_control_set(code, value) ? Status() : fail(QM_ERR_OPTION, code);
}

Status iQM_image_control_get(int32_t code, void* value) {
    const control* option = find_control(code);
    if (option && option->kind != field::unread_word && option->kind != field::unread_double)
        return read_value(*option, value);
    if (code == QM_CONTROL_JPEG_SCAN_SCRIPT) return read_scan_script(value);
    if (code == QM_CONTROL_TIFF_ONE_STRIP) return write_required(static_cast<int32_t*>(value), has_one_strip());
    QM_TRY(require(value));
    return QPr_ext_image_control_get(code, value) ? Status() : fail(QM_ERR_OPTION, code);
}

QM_API int32_t QM_CALL QM_image_control_set(int32_t code, intptr_t value) {
    return framed([&] { return iQM_image_control_set(code, value); });
}

QM_API int32_t QM_CALL QM_image_control_get(int32_t code, void* value) {
    return framed([&] { return iQM_image_control_get(code, value); });
}

}  // namespace qm
