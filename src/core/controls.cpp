#include "core/controls.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/frame.hpp"
#include "core/instance.hpp"
#include "core/modules.hpp"
#include "quillmark/formats.h"

namespace qm {
namespace {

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
    {QM_CONTROL_BMP_TOP_DOWN, QM_OPTION_AT(bmp.top_down), 0},
    {QM_CONTROL_BMP_HEADER, QM_OPTION_AT(bmp.header_kind), 1},
    {QM_CONTROL_BMP_GRAY16, QM_OPTION_AT(bmp.gray16), 0},
    {QM_CONTROL_BMP_GRAY16_MODE, QM_OPTION_AT(bmp.gray16_mode), 0},

    {QM_CONTROL_EPS_PREVIEW, QM_OPTION_AT(eps.preview), 0},
    {QM_CONTROL_EPS_PLACEMENT, QM_OPTION_AT(eps.placement), 2},
    {QM_CONTROL_EPS_RESERVED, QM_OPTION_AT(eps.reserved), 0},
    {QM_CONTROL_EPS_PAGE_WIDTH, QM_OPTION_AT(eps.page_width), 8500},
    {QM_CONTROL_EPS_PAGE_HEIGHT, QM_OPTION_AT(eps.page_height), 11000},
    {no_code, QM_OPTION_AT(eps.left_margin), 250},  // the four margins
    {no_code, QM_OPTION_AT(eps.top_margin), 250},
    {no_code, QM_OPTION_AT(eps.right_margin), 250},
    {no_code, QM_OPTION_AT(eps.bottom_margin), 250},
    {QM_CONTROL_EPS_X_RESOLUTION, QM_OPTION_AT(eps.x_resolution), 300},
    {QM_CONTROL_EPS_Y_RESOLUTION, QM_OPTION_AT(eps.y_resolution), 300},
    {QM_CONTROL_EPS_ENCODING, QM_OPTION_AT(eps.encoding), 3},

    {QM_CONTROL_FAX_FILL_ORDER, QM_OPTION_AT(fax.fill_order), 1},
    {QM_CONTROL_FAX_K_FACTOR, QM_OPTION_AT(fax.k), 2},

    {QM_CONTROL_JPEG_THUMBNAIL, QM_OPTION_AT(jpeg.write_thumbnail), 0},
    {QM_CONTROL_JPEG_THUMBNAIL_WIDTH, QM_OPTION_AT(jpeg.thumbnail_width), 16},
    {QM_CONTROL_JPEG_THUMBNAIL_HEIGHT, QM_OPTION_AT(jpeg.thumbnail_height), 16},
    {QM_CONTROL_JPEG_ALPHA, QM_OPTION_AT(jpeg.read_alpha), 0},
    {QM_CONTROL_JPEG_QUALITY, QM_OPTION_AT(jpeg.quality), 75},
    {QM_CONTROL_JPEG_SAMPLING, QM_OPTION_AT(jpeg.sampling), 3, field::half},
    {QM_CONTROL_JPEG_OPTIMIZE, QM_OPTION_AT(jpeg.optimize), 0},
    {QM_CONTROL_JPEG_PREDICTOR, QM_OPTION_AT(jpeg.predictor), 1},
    {QM_CONTROL_JPEG_MODE, QM_OPTION_AT(jpeg.mode), QM_JPEG_MODE_SEQUENTIAL},
    {QM_CONTROL_JPEG_RESERVED, QM_OPTION_AT(jpeg.reserved11), 0},
    {QM_CONTROL_JPEG_SCANS_TO_READ, QM_OPTION_AT(jpeg.scans_to_read), 0, field::scan_limit},
    {QM_CONTROL_JPEG_SCAN_COUNT, QM_OPTION_AT(jpeg.scan_count), 11, field::scan_count},
    {QM_CONTROL_JPEG_LAB, QM_OPTION_AT(jpeg.write_lab), 0, field::unread_word},
    {QM_CONTROL_JPEG_LAB_L_OFFSET, QM_OPTION_AT(jpeg.lab_l_offset), -14, field::unread_double},
    {QM_CONTROL_JPEG_LAB_A_OFFSET, QM_OPTION_AT(jpeg.lab_a_offset), 5, field::unread_double},
    {QM_CONTROL_JPEG_LAB_B_OFFSET, QM_OPTION_AT(jpeg.lab_b_offset), 4, field::unread_double},
    {no_code, QM_OPTION_AT(jpeg.format), QM_FORMAT_JPEG},

    {QM_CONTROL_KFX_OPTION, QM_OPTION_AT(kfx.option), 0},
    {QM_CONTROL_PICT_VERSION_1, QM_OPTION_AT(pict.prefers_version_1), 0},
    {QM_CONTROL_PSD_LAYER_MASK, QM_OPTION_AT(psd.read_layer_mask), 0},
    {QM_CONTROL_PNG_LEVEL, QM_OPTION_AT(png.level), 6},
    {QM_CONTROL_SGI_RUN_LENGTH, QM_OPTION_AT(sgi.run_length), 0},
    {QM_CONTROL_WMF_RENDER, QM_OPTION_AT(wmf.is_rendered), 1},
    {QM_CONTROL_XWD_PIXMAP_KIND, QM_OPTION_AT(xwd.pixmap_kind), 2},

    {QM_CONTROL_TGA_ALPHA, QM_OPTION_AT(tga.alpha), 0},
    {QM_CONTROL_TGA_16_BITS, QM_OPTION_AT(tga.sixteen_bits), 0},
    {QM_CONTROL_TGA_THUMBNAIL, QM_OPTION_AT(tga.thumbnail), 1},
    {QM_CONTROL_TGA_THUMBNAIL_WIDTH, QM_OPTION_AT(tga.thumbnail_width), 16},
    {QM_CONTROL_TGA_THUMBNAIL_HEIGHT, QM_OPTION_AT(tga.thumbnail_height), 16},

    {QM_CONTROL_TIFF_DATE_TIME, QM_OPTION_AT(tiff.date_time), sizeof(TIF_option_block::date_time), field::text},
    {QM_CONTROL_TIFF_DOCUMENT_NAME, QM_OPTION_AT(tiff.document_name), sizeof(TIF_option_block::document_name),
     field::text},
    {QM_CONTROL_TIFF_DIRECTORY_LAST, QM_OPTION_AT(tiff.directory_first), 0, field::negated_flag},
    {QM_CONTROL_TIFF_LAYOUT, QM_OPTION_AT(tiff.layout), QM_TIFF_LAYOUT_STRIPS_BY_COUNT, field::half},
    {QM_CONTROL_TIFF_STRIP_SIZE, QM_OPTION_AT(tiff.strip_size), 32768},
    {QM_CONTROL_TIFF_STRIP_COUNT, QM_OPTION_AT(tiff.strip_count), 1},
    {QM_CONTROL_TIFF_TILE_WIDTH, QM_OPTION_AT(tiff.tile_width), 64},
    {QM_CONTROL_TIFF_TILE_HEIGHT, QM_OPTION_AT(tiff.tile_length), 64},
    {QM_CONTROL_TIFF_TILES_ACROSS, QM_OPTION_AT(tiff.tiles_across), 10},
    {QM_CONTROL_TIFF_TILES_DOWN, QM_OPTION_AT(tiff.tiles_down), 10},
    {QM_CONTROL_TIFF_BIG_ENDIAN, QM_OPTION_AT(tiff.big_endian), 0, field::flag},
    {QM_CONTROL_TIFF_PHOTOMETRIC, QM_OPTION_AT(tiff.photometric), 0, field::signed_half},
    {QM_CONTROL_TIFF_PLANAR, QM_OPTION_AT(tiff.planar), 0},
    {QM_CONTROL_TIFF_FILL_ORDER, QM_OPTION_AT(tiff.fill_order), 1, field::half},
    {QM_CONTROL_TIFF_CLASS_F, QM_OPTION_AT(tiff.class_f), 0},
    {QM_CONTROL_TIFF_GRAY16_STRETCH, QM_OPTION_AT(tiff.stretch_gray16), 1},
    {QM_CONTROL_TIFF_ASSUMED_COMPRESSION, QM_OPTION_AT(tiff.assumed_compression), 0},
    {QM_CONTROL_TIFF_NEW_JPEG, QM_OPTION_AT(tiff.new_jpeg), 1},
    {QM_CONTROL_TIFF_PALETTE_AS_GRAY, QM_OPTION_AT(tiff.palette_as_gray), 0},
    {QM_CONTROL_TIFF_SUBFILE_TYPE, QM_OPTION_AT(tiff.subfile_type), 255},
    {QM_CONTROL_TIFF_PAGE_NUMBER, QM_OPTION_AT(tiff.page_number), 1},

    {QM_CONTROL_TEXT_X_RESOLUTION, QM_OPTION_AT(text.x_dpi), 200},
    {QM_CONTROL_TEXT_Y_RESOLUTION, QM_OPTION_AT(text.y_dpi), 200},
    {QM_CONTROL_TEXT_LEFT_MARGIN, QM_OPTION_AT(text.left_margin), 1000},
    {QM_CONTROL_TEXT_TOP_MARGIN, QM_OPTION_AT(text.top_margin), 1000},
    {QM_CONTROL_TEXT_RIGHT_MARGIN, QM_OPTION_AT(text.right_margin), 1000},
    {QM_CONTROL_TEXT_BOTTOM_MARGIN, QM_OPTION_AT(text.bottom_margin), 1000},
    {QM_CONTROL_TEXT_PAGE_WIDTH, QM_OPTION_AT(text.page_width), 8500},
    {QM_CONTROL_TEXT_PAGE_HEIGHT, QM_OPTION_AT(text.page_height), 11000},
    {QM_CONTROL_TEXT_POINT_SIZE, QM_OPTION_AT(text.point_size), 10},
    {QM_CONTROL_TEXT_TAB_SIZE, QM_OPTION_AT(text.tab_size), 3},
    {QM_CONTROL_TEXT_BOLD, QM_OPTION_AT(text.bold), 0},
    {QM_CONTROL_TEXT_ITALIC, QM_OPTION_AT(text.italic), 0},
    {QM_CONTROL_TEXT_FACE, QM_OPTION_AT(text.face), sizeof(TXT_option_block::face), field::text},
    {QM_CONTROL_TEXT_LINES_PER_PAGE, QM_OPTION_AT(text.lines_per_page), 0},
    {QM_CONTROL_TEXT_LINE_CHARACTERS, QM_OPTION_AT(text.characters_per_line), 0},
    {QM_CONTROL_TEXT_FORMATTED, QM_OPTION_AT(text.mode), 0},

    {no_code, QM_OPTION_AT(gif.version), 89},
    {no_code, QM_OPTION_AT(dcx.is_coded), 1},
    {no_code, QM_OPTION_AT(dcx.appends), 1},
    {no_code, QM_OPTION_AT(iff.byte_run), 1},  // these three write run-length coded rows
    {no_code, QM_OPTION_AT(pcx.is_coded), 1},
    {no_code, QM_OPTION_AT(sun.run_length), 1},
    {no_code, QM_OPTION_AT(avi.first), 1},
    {no_code, QM_OPTION_AT(raw.for_jbig_encoder), 1},
};

constexpr JPG_scan_spec JPG_scan_script_default[] = {
    {0, 0, 7, 1, 0},  {1, 5, 7, 1, 1},  {1, 5, 7, 1, 2},  {1, 5, 7, 1, 3},  {0, 0, 0, 0, 0},  {6, 63, 7, 1, 1},
    {6, 63, 7, 1, 2}, {6, 63, 7, 1, 3}, {1, 63, 0, 0, 1}, {1, 63, 0, 0, 2}, {1, 63, 0, 0, 3},
};

constexpr bool script_address_fits = sizeof(void*) == sizeof(JPG_option_block::scan_script);
constexpr int32_t many_strips_size = 65536;

using option_bytes = std::array<uint8_t, image_control_block_size>;

struct image_control_block {
    option_bytes options{};
    std::array<JPG_scan_spec, scan_script_room> scan_script{};
};

constinit image_control_block block;

const control* find_control(int32_t code) {
    const auto* found = std::ranges::find(controls, code, &control::code);
    return code == no_code || found == std::end(controls) ? nullptr : found;
}

void store_number(const control& option, int32_t value,
                  std::span<uint8_t, image_control_block_size> options = block.options) {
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

void store_defaults(std::span<uint8_t, image_control_block_size> options) {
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
        store_le<uintptr_t>(&block.options[QM_OPTION_AT(jpeg.scan_script)],
                            reinterpret_cast<uintptr_t>(block.scan_script.data()));
    }
    inst_slot_claim(slot::image_controls, &block);
}

const_bytes option_block(option_slot slot) { return const_bytes(block.options).subspan(slot.offset, slot.size); }

std::vector<uint8_t> default_option_block(option_slot slot) {
    option_bytes options{};
    store_defaults(options);
    const const_bytes defaults = const_bytes(options).subspan(slot.offset, slot.size);
    return {defaults.begin(), defaults.end()};
}

JPG_option_block jpeg_option_block() {
    JPG_option_block options;
    std::memcpy(&options, &block.options[QM_OPTION_AT(jpeg)], sizeof options);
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
