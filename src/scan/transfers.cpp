/*
 * Fetches one page image from a TWAIN source by the mechanism in the settings. All three paths ask
 * for the image info and then let the layout callback veto the page before any pixels are
 * requested. The native path loads a bitmap from global memory; the memory path loops over strips,
 * storing plain rows at once but collecting fax data until the last strip, when it is decoded; the
 * file path yields no image here. The two paths that yield an image take its resolution from the
 * info and state.source_units, so the units have to be read beforehand.
 */
#include "scan/transfers.hpp"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "core/controls.hpp"
#include "core/error_stack.hpp"
#include "core/modules.hpp"
#include "image/display_options.hpp"
#include "image/lifecycle.hpp"
#include "pipeline/load.hpp"
#include "process/colour/promote.hpp"
#include "process/geometry/crop.hpp"
#include "scan/capabilities.hpp"
#include "scan/containers.hpp"
#include "scan/palette.hpp"
#include "scan/session.hpp"
#include "scan/strips.hpp"

namespace qm {
namespace {

using namespace twain;

/// The value of the errors that tell the mechanisms apart: the public code of each.
enum class mechanism_code : int32_t { native = QM_SCAN_NATIVE, file = QM_SCAN_FILE, memory = QM_SCAN_MEMORY };

// Both the first size of the buffer for coded strips and the least amount it grows by, 128 KiB.
constexpr uint32_t accumulation_step = 0x20000;
/// The second value of QM_ERR_NO_MEMORY when the collected strips cannot grow.
constexpr int32_t accumulation_growth = 1;
/// Strips that bring nothing before the library gives up on a source.
constexpr int32_t most_empty_strips = 1000;
// The largest 12-bit value, 4095; the level count below is one more, as the display table has an
// entry for zero too.
constexpr uint32_t gray16_mask = 0xfff;
constexpr int32_t gray16_levels = 4096;
/// The BMP reader's modes of 16-bit grey for the two device families that store their bitmaps in ways of their own.
constexpr int32_t gray16_mode_vxr = 1;
constexpr int32_t gray16_mode_vidar = 2;

bool product_name_starts(const TW_state& state, std::string_view prefix) {
    const char* name = state.session.source.ProductName;
    // The length is bounded by the field's size, so a name that fills all 34 bytes without a
    // terminator is not read past its end.
    const std::string_view product(name, strnlen(name, str32_size));
    return product.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), product.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

Result<TW_IMAGEINFO> image_info_get(TW_state& state) {
    TW_IMAGEINFO info{};
    if (source_call(state, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
        return fail(QM_ERR_TW_IMAGE_INFO);
    }
    return info;
}

/// Where a veto of the layout callback arose; its record counts memory before file, unlike the mechanism codes.
constexpr int32_t veto_point(mechanism_code mechanism) {
    switch (mechanism) {
        case mechanism_code::native: return QM_SCAN_CANCELED_IN_NATIVE_TRANSFER;
        case mechanism_code::memory: return QM_SCAN_CANCELED_IN_MEMORY_TRANSFER;
        case mechanism_code::file: return QM_SCAN_CANCELED_IN_FILE_TRANSFER;
    }
    // Reached only by a value that is none of the enumerators, since the switch returns for each
    // of those.
    return QM_SCAN_ONE_POINT;
}

/// Lets the caller see the page's frame, and veto the page.
Status layout_callback_run(TW_state& state, page_layout layout, mechanism_code mechanism) {
    const scan_callbacks& callbacks = state.callbacks;
    // Without a callback the source is not asked for its layout at all, so a source that cannot
    // answer that query fails only pages whose frame is to be shown.
    if (layout == page_layout::skipped || !callbacks.layout) return {};
    TW_IMAGELAYOUT frame{};
    if (source_call(state, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &frame) != TWRC_SUCCESS) {
        return fail(QM_ERR_TW_LAYOUT_GET);
    }
    const auto side = [](TW_FIX32 value) { return TW_fix32_to_double(bits_of_fix32(value)); };
    const int32_t answer = callbacks.layout(state.page_number, side(frame.Frame.Left), side(frame.Frame.Top),
                                            side(frame.Frame.Right), side(frame.Frame.Bottom), callbacks.layout_user);
    // Zero is the veto; any other answer lets the transfer go on.
    if (answer == 0) return fail(QM_ERR_TW_CALLBACK_CANCELED, QM_SCAN_ONE_POINT, veto_point(mechanism));
    return {};
}

Status resolution_apply(TW_state& state, image_record& image, const TW_IMAGEINFO& info) {
    // Units that cannot be expressed are no failure: the image keeps the resolution it already
    // has.
    const auto resolution = tw_resolution_of(state.source_units, info.XResolution, info.YResolution);
    return resolution ? iQM_image_resolution_set(image, *resolution) : Status();
}

/// The failure of a transfer call that did not deliver.
Status transfer_refused(TW_state& state, uint16_t answer, mechanism_code mechanism) {
    if (answer == TWRC_CANCEL) return fail(QM_ERR_TW_TRANSFER_CANCELED);
    // The transfer error is made before the source's condition is looked up, and it is what the
    // caller gets; the result of the lookup itself is dropped.
    const Status failed = fail(QM_ERR_TW_TRANSFER, 0, mechanism);
    condition_fail(state).ignore();
    return failed;
}

/// The BMP reader's controls for a native bitmap, which some devices store in their own ways; given back after.
class native_bitmap_controls {
public:
    // Saves both controls before changing either, so that the destructor can put back the values
    // found here. They live outside this object, and without the restoring step the changed values
    // would also apply to bitmaps loaded later.
    explicit native_bitmap_controls(const TW_state& state) {
        iQM_image_control_get(QM_CONTROL_BMP_GRAY16, &gray16_).ignore();
        iQM_image_control_get(QM_CONTROL_BMP_GRAY16_MODE, &gray16_mode_).ignore();
        // Names are compared without regard to case and from their start, so "VIDAR VXR-12"
        // selects the first mode. A device that matches neither prefix gets mode 0.
        const int32_t mode = product_name_starts(state, "Vidar VXR")       ? gray16_mode_vxr
                             : product_name_starts(state, "VIDAR scanner") ? gray16_mode_vidar
                                                                           : 0;
        iQM_image_control_set(QM_CONTROL_BMP_GRAY16, 1).ignore();
        iQM_image_control_set(QM_CONTROL_BMP_GRAY16_MODE, mode).ignore();
    }
    native_bitmap_controls(const native_bitmap_controls&) = delete;
    native_bitmap_controls& operator=(const native_bitmap_controls&) = delete;
    ~native_bitmap_controls() {
        iQM_image_control_set(QM_CONTROL_BMP_GRAY16, gray16_).ignore();
        iQM_image_control_set(QM_CONTROL_BMP_GRAY16_MODE, gray16_mode_).ignore();
    }

private:
    int32_t gray16_ = 0;
    int32_t gray16_mode_ = 0;
};

/// The source's bitmap, which the library owns and frees once it is read.
class native_block {
public:
    explicit native_block(HGLOBAL handle) : handle_(handle) {}
    // A copy would free the same handle a second time, so copying is ruled out.
    native_block(const native_block&) = delete;
    native_block& operator=(const native_block&) = delete;
    ~native_block() {
        // Undoes the lock only if there was one; the block itself is freed in either case, also
        // when locking failed.
        if (locked_) GlobalUnlock(handle_);
        GlobalFree(handle_);
    }

    // An empty result stands for a failed lock. The span stays valid only as long as this object
    // lives, and its length is that of the allocation, which can be larger than the bitmap in it.
    const_bytes lock() {
        locked_ = static_cast<const uint8_t*>(GlobalLock(handle_));
        return locked_ ? const_bytes(locked_, GlobalSize(handle_)) : const_bytes();
    }

private:
    HGLOBAL handle_;
    const uint8_t* locked_ = nullptr;
};

// Output is assigned as the last step, so each earlier return leaves it as the dispatcher reset
// it. From the moment the handle is wrapped in native_block, every return also frees the source's
// bitmap.
Status transfer_native(TW_state& state, owned_image& output, page_layout layout) {
    const TW_IMAGEINFO info = QM_TRY(image_info_get(state));
    QM_TRY(layout_callback_run(state, layout, mechanism_code::native));

    TW_HANDLE handle = nullptr;
    const uint16_t answer = source_call(state, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (answer == TWRC_CANCEL || answer == TWRC_FAILURE) return transfer_refused(state, answer, mechanism_code::native);
    // TWRC_XFERDONE is the one answer that means a bitmap was delivered; even TWRC_SUCCESS ends
    // here as a failure.
    if (answer != TWRC_XFERDONE) return condition_fail(state, 0, mechanism_code::native);
    if (!handle) return fail(QM_ERR_TW_DIB_HANDLE);

    // Has to exist before the bitmap is loaded, because its constructor sets the controls that the
    // reader goes by. Being declared before the block, it is destroyed after it: the memory is
    // freed first, then the controls are restored.
    const native_bitmap_controls controls(state);
    native_block block(static_cast<HGLOBAL>(handle));
    const const_bytes bitmap = block.lock();
    if (bitmap.empty()) return fail(QM_ERR_TW_DIB_HANDLE, 0, QM_SCAN_BITMAP_LOCK);
    owned_image image = QM_TRY(iQM_load(bitmap));
    QM_TRY(resolution_apply(state, *image, info));
    output = std::move(image);
    return {};
}

Status transfer_file(TW_state& state, page_layout layout) {
    // The info itself is not used, but a source that cannot give it fails here, before the
    // callback runs and before a file is requested.
    QM_TRY(image_info_get(state));
    QM_TRY(layout_callback_run(state, layout, mechanism_code::file));
    const uint16_t answer = source_call(state, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    if (answer == TWRC_XFERDONE) return {};
    if (answer == TWRC_CANCEL || answer == TWRC_FAILURE) return transfer_refused(state, answer, mechanism_code::file);
    // Answers outside the protocol's done, cancel and failure are reported with the raw answer as
    // a value, and without asking for the source's condition.
    return fail(QM_ERR_TW_FILE_TRANSFER, answer, mechanism_code::file);
}

/// Reads a capability whose failure only means that the source does not say.
std::optional<uint32_t> current_or_nothing(TW_state& state, uint16_t capability) {
    // Taken before the query, so that the errors of a failed one can be dropped and the caller
    // sees just an empty value.
    const error_mark mark;
    const auto value = TW_cap_get_current(state, capability, TWTY_UINT16);
    if (value.ok()) return value.value();
    mark.drop();
    return std::nullopt;
}

// Fills the palette to suit the pixel type that the source currently reports. Each case compares
// the image's depth with that type before it touches an entry. A failure is not final for the
// page: uncompressed_image_create then falls back to the standard grey palette.
Status palette_from_source(TW_state& state, image_record& image) {
    const auto pixel_type = QM_TRY(TW_cap_get_current(state, ICAP_PIXELTYPE, TWTY_UINT16));
    const int32_t bits = image.pixels.bits();
    const palette_span palette = image.pixels.palette();
    switch (pixel_type) {
        case TWPT_BW: {
            if (bits != 1) return fail(QM_ERR_TW_PIXEL_TYPE_MISMATCH, bits, 1);
            const auto flavor = QM_TRY(TW_cap_get_current(state, ICAP_PIXELFLAVOR, TWTY_UINT16));
            // With the vanilla flavour a 0 bit is white, so entry 0 becomes 255 and entry 1
            // becomes 0.
            if (flavor == TWPF_VANILLA) {
                palette[0] = gray_entry(255);
                palette[1] = gray_entry(0);
            } else {
                standard_gray_palette_set(image);
            }
            return {};
        }
        case TWPT_GRAY: {
            if (bits == 24) return fail(QM_ERR_TW_PIXEL_TYPE_MISMATCH, bits);
            standard_gray_palette_set(image);
            // Unlike the bitonal case, a source that does not tell its flavour is accepted here,
            // and the palette stays as just set.
            const auto flavor = current_or_nothing(state, ICAP_PIXELFLAVOR);
            if (flavor == TWPF_VANILLA) {
                // One channel is enough to read, as the three are equal in a grey entry: 10
                // becomes 245.
                for (palette_entry& entry : palette) entry = gray_entry(255 - entry.green);
            }
            return {};
        }
        case TWPT_RGB: return bits == 24 ? Status() : fail(QM_ERR_TW_PIXEL_TYPE_MISMATCH, bits);
        case TWPT_PALETTE: {
            if (bits == 24) return fail(QM_ERR_TW_PIXEL_TYPE_MISMATCH, bits);
            TW_PALETTE8 source{};
            const uint16_t answer = source_call(state, DG_IMAGE, DAT_PALETTE8, MSG_GET, &source);
            if (answer != TWRC_SUCCESS) return fail(QM_ERR_TW_PALETTE_GET, answer);
            if (source.PaletteType != TWPA_RGB) return fail(QM_ERR_TW_PALETTE_TYPE, source.PaletteType);
            // Has to come before the shift below, which gives 2, 16 or 256 colours for these
            // depths; none of them exceeds the 256 elements of the source's record.
            if (bits != 1 && bits != 4 && bits != 8) return fail(QM_ERR_TW_PIXEL_TYPE_MISMATCH, bits);
            const uint32_t expected = 1U << bits;
            if (source.NumColors != expected) return fail(QM_ERR_TW_PALETTE_SIZE, expected, source.NumColors);
            for (uint32_t i = 0; i < expected; ++i) {
                const TW_ELEMENT8& element = source.Colors[i];
                // An index beyond the palette would be written outside it.
                if (element.Index >= palette.size()) continue;
                // Entries are stored blue first, while an RGB palette element has red in Channel1,
                // hence the reversed order.
                palette[element.Index] = {element.Channel3, element.Channel2, element.Channel1, 0};
            }
            return {};
        }
        default: return fail(QM_ERR_TW_PIXEL_TYPE_UNSUPPORTED, pixel_type);
    }
}

/// What the memory transfer builds up over its strips.
struct memory_transfer {
    // Comes from the settings, not from the source. A strip that contradicts it makes strip_take
    // fail.
    bool is_compressed = false;
    // Makes strip_take treat the strips as plain rows whatever compression they name, and makes
    // memory_transfer_finish crop the image to the rows that arrived.
    bool is_vidar = false;
    bool inverts_palette = false;
    // The room offered to the source for one strip. For coded strips this much has to be free
    // behind the collected bytes before each call.
    uint32_t strip_size = 0;
    buffer<uint8_t> strip;  ///< the one strip buffer, or all coded strips collected
    // Bytes of coded data at the front of the buffer, and so also the offset at which the next
    // coded strip goes.
    uint32_t collected = 0;
    int32_t rows_counted = 0;
    // Made before the first strip when rows are stored directly, but only after the last one when
    // coded data is decoded.
    owned_image image;
    TW_IMAGEINFO info{};
};

Status uncompressed_image_create(TW_state& state, memory_transfer& transfer) {
    const TW_IMAGEINFO& info = transfer.info;
    const uint32_t storage = info.BitsPerPixel == 16 ? QM_STORAGE_GRAY16 : QM_STORAGE_PLAIN;
    transfer.image = QM_TRY(create_blank_image(info.ImageWidth, info.ImageLength, info.BitsPerPixel, storage));
    QM_TRY(resolution_apply(state, *transfer.image, info));
    // A palette that cannot be had does not end the transfer: its errors are dropped and grey
    // takes its place.
    const error_mark mark;
    if (palette_from_source(state, *transfer.image).failed()) {
        mark.drop();
        standard_gray_palette_set(*transfer.image);
    }
    return {};
}

bool is_fax_coding(uint16_t compression) {
    // TWCP_GROUP31D, the variant without end-of-line codes, is not among the codings taken.
    return compression == TWCP_GROUP31DEOL || compression == TWCP_GROUP32D || compression == TWCP_GROUP4;
}

int32_t fax_compression(uint16_t compression) {
    switch (compression) {
        case TWCP_GROUP31DEOL: return QM_COMPRESSION_G3;
        case TWCP_GROUP32D: return QM_COMPRESSION_G3_2D;
        // Stands for Group 4, since strip_take lets no other coding through to the decoder.
        default: return QM_COMPRESSION_G4;
    }
}

Status coded_strips_decode(TW_state& state, memory_transfer& transfer, uint16_t compression) {
    const TW_IMAGEINFO& info = transfer.info;
    HQUIL decoded = nullptr;
    // Only the collected bytes are passed on; the buffer behind them is spare room that holds no
    // coded data. The dimensions come from the image info, as the coded strips do not set them
    // here.
    QM_TRY(load_fax_memory(decoded, transfer.strip.span().first(transfer.collected), info.ImageWidth, info.ImageLength,
                           static_cast<uint32_t>(state.settings.fill_order), fax_compression(compression)));
    transfer.image.reset(find_record(decoded));
    QM_TRY(resolution_apply(state, *transfer.image, info));
    if (transfer.inverts_palette) {
        for (palette_entry& entry : transfer.image->pixels.palette()) {
            entry = {uint8_t(255 - entry.blue), uint8_t(255 - entry.green), uint8_t(255 - entry.red), entry.reserved};
        }
    }
    return {};
}

/// One strip as the source delivered it. Gives true at the last strip.
Result<bool> strip_take(TW_state& state, memory_transfer& transfer, int32_t& empty_strips) {
    // The sum is made in 64 bits so that it cannot wrap. Growing by the larger of the step and the
    // strip size makes one enlargement enough: with 131072 bytes, 100000 collected and strips of
    // 65536, the need is 165536 and the buffer becomes 262144.
    if (transfer.is_compressed && uint64_t{transfer.collected} + transfer.strip_size > transfer.strip.size()) {
        const uint64_t capacity = transfer.strip.size() + std::max(accumulation_step, transfer.strip_size);
        if (capacity > max_block_size) return fail(QM_ERR_NO_MEMORY, capacity, accumulation_growth);
        // Must happen before the address is put into the strip's record below, because resizing
        // can move the buffer.
        QM_TRY(transfer.strip.resize(static_cast<int64_t>(capacity)));
    }
    TW_IMAGEMEMXFER strip{};
    strip.Compression = TWON_DONTCARE16;
    // Gives the fields a value that cannot pass for a real one if the source leaves them alone: an
    // offset still at TWON_DONTCARE32 lies outside the image, and strip_rows_store then stores
    // nothing.
    strip.BytesPerRow = strip.Columns = strip.Rows = strip.XOffset = strip.YOffset = strip.BytesWritten =
        TWON_DONTCARE32;
    strip.Memory.Flags = TWMF_POINTER;
    strip.Memory.Length = transfer.strip_size;
    // Plain strips reuse the buffer from its start, as their rows are already in the image; coded
    // strips are appended.
    strip.Memory.TheMem = transfer.strip.data() + (transfer.is_compressed ? transfer.collected : 0);

    const uint16_t answer = source_call(state, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    if (answer != TWRC_SUCCESS && answer != TWRC_XFERDONE) {
        return transfer_refused(state, answer, mechanism_code::memory);
    }
    const bool is_last = answer == TWRC_XFERDONE;
    // The source's own count is capped at the room it was offered, so collected cannot run past
    // the buffer's end.
    const uint32_t written = std::min(strip.BytesWritten, transfer.strip_size);

    if (strip.Compression == TWCP_NONE || transfer.is_vidar) {
        if (transfer.is_compressed) {
            return fail(QM_ERR_TW_COMPRESSION_UNSUPPORTED, QM_SCAN_ONE_POINT, QM_SCAN_STRIP_UNCOMPRESSED);
        }
        // A Vidar device ends with a block that holds no rows.
        if (is_last && transfer.is_vidar) return true;
        const strip_place place{strip.BytesPerRow, strip.Columns, strip.Rows, strip.XOffset, strip.YOffset};
        const int32_t stored =
            strip_rows_store(transfer.image->pixels, place, transfer.strip.span().first(transfer.strip_size));
        transfer.rows_counted += stored;
        // Counts strips in a row that stored nothing; a single stored row starts the count again.
        empty_strips = stored > 0 ? 0 : empty_strips + 1;
    } else {
        if (transfer.is_compressed && !is_fax_coding(strip.Compression)) {
            fail(QM_ERR_TW_COMPRESSION_UNSUPPORTED, QM_SCAN_ONE_POINT, QM_SCAN_STRIP_NOT_FAX).ignore();
        }
        // A coded strip has to report 0 bytes per row. The source must write that 0 itself, since
        // the field was preset to TWON_DONTCARE32.
        if (!transfer.is_compressed || !is_fax_coding(strip.Compression) || strip.BytesPerRow != 0) {
            return fail(QM_ERR_TW_COMPRESSION_UNSUPPORTED);
        }
        transfer.collected += written;
        empty_strips = written > 0 ? 0 : empty_strips + 1;
        // The coding named by the last strip decides how the whole collection is decoded.
        if (is_last) QM_TRY(coded_strips_decode(state, transfer, strip.Compression));
    }
    // The last strip may be empty without harm; the limit is there to end the loop for a source
    // that keeps answering with success but delivers nothing.
    if (!is_last && empty_strips >= most_empty_strips) {
        return fail(QM_ERR_TW_TRANSFER, empty_strips, QM_SCAN_TRANSFER_EMPTY_STRIPS);
    }
    return is_last;
}

Status memory_transfer_finish(memory_transfer& transfer) {
    image_record& image = *transfer.image;
    // TWAIN delivers 24-bit rows with red first, while the image keeps blue first.
    if (image.pixels.bits() == 24) QM_TRY(iQM_IP_swap_red_blue(image));
    if (image.pixels.bits() == 1) QM_TRY(iQM_IP_convert_DIB_to_runs(image));
    if (ext_supports_gray16() && image.pixels.bits() == 16) {
        // Such modules' 16-bit grey has 12 bits; the table shows them as 8.
        for (uint32_t& mask : image.pixels.masks()) mask = gray16_mask;
        const bytes table = QM_TRY(gray16_table_get(image));
        // Scales a 12-bit value to 8 bits, so 2048 becomes 2048 * 255 / 4096 = 127. The second
        // bound keeps the loop inside a table with fewer entries.
        for (int32_t i = 0; i < gray16_levels && i < std::ssize(table); ++i) {
            table[i] = static_cast<uint8_t>(i * 255 / gray16_levels);
        }
    }
    if (transfer.is_vidar) {
        // The corners are inclusive: 800 columns and 1200 counted rows give a right edge of 799
        // and a bottom of 1199. This cuts off the rows of the announced length that were not
        // received.
        const rect received{0, 0, image.pixels.width() - 1, transfer.rows_counted - 1};
        QM_TRY(iQM_IP_crop(image, &received));
    }
    return {};
}

Status transfer_memory(TW_state& state, owned_image& output, page_layout layout) {
    memory_transfer transfer;
    const int32_t compression = state.settings.compression;
    // An unset compression counts as none, so coded strips are accepted only when the settings ask
    // for them.
    transfer.is_compressed = compression != unset && compression != QM_COMPRESSION_NONE;

    TW_SETUPMEMXFER limits{};
    const uint16_t answer = source_call(state, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &limits);
    if (answer != TWRC_SUCCESS) {
        const int32_t point = answer == TWRC_FAILURE ? QM_SCAN_SETUP_REFUSED : QM_SCAN_SETUP_OTHER_ANSWER;
        return fail(QM_ERR_TW_TRANSFER_SETUP_GET, mechanism_code::memory, point);
    }
    transfer.strip_size = strip_buffer_size(state.settings.buffer_size, limits);
    // A plain transfer needs room for exactly one strip. A coded one starts with the step, and
    // strip_take enlarges it before the first call if a strip is larger than that.
    transfer.strip = QM_TRY(buffer<uint8_t>::create(transfer.is_compressed ? accumulation_step : transfer.strip_size));

    transfer.info = QM_TRY(image_info_get(state));
    QM_TRY(layout_callback_run(state, layout, mechanism_code::memory));
    transfer.is_vidar = product_name_starts(state, "Vidar");
    const TW_IMAGEINFO& info = transfer.info;
    // Checked before the numbers are used to create the image or to decode into it; a width,
    // length or depth that is zero or negative ends the transfer.
    if (info.ImageWidth <= 0 || info.ImageLength <= 0 || info.BitsPerPixel <= 0) {
        return fail(QM_ERR_TW_IMAGE_PARAMETERS, info.ImageWidth, info.ImageLength);
    }
    if (transfer.is_compressed) {
        // Bitonal strips that code white as 0 need their palette turned round after decoding.
        const auto pixel_type = current_or_nothing(state, ICAP_PIXELTYPE);
        const auto flavor = current_or_nothing(state, ICAP_PIXELFLAVOR);
        transfer.inverts_palette = !(pixel_type == TWPT_BW && flavor == TWPF_VANILLA);
    } else {
        // The image must exist before the loop, because strip_take writes plain rows straight into
        // its pixels.
        QM_TRY(uncompressed_image_create(state, transfer));
    }

    int32_t empty_strips = 0;
    // The body is empty because strip_take does all the work; a failure leaves the function from
    // within the condition.
    while (!QM_TRY(strip_take(state, transfer, empty_strips))) {
    }
    if (!transfer.image) return fail(QM_ERR_TW_IMAGE_PARAMETERS, info.ImageWidth, info.ImageLength);
    QM_TRY(memory_transfer_finish(transfer));
    output = std::move(transfer.image);
    return {};
}

}  // namespace

void TW_units_read(TW_state& state) {
    // Kept in the state for resolution_apply, so a change of the source's units takes effect on
    // later images only after another call.
    state.source_units = current_or_nothing(state, ICAP_UNITS).value_or(TWUN_INCHES);
}

Status TW_transfer_dispatch(TW_state& state, owned_image& output, page_layout layout) {
    // Drops an image from an earlier page first, so that neither a failure nor a file transfer can
    // leave it looking like the new one.
    output.reset();
    switch (state.settings.mechanism) {
        case QM_SCAN_NATIVE: return transfer_native(state, output, layout);
        case QM_SCAN_FILE: return transfer_file(state, layout);
        case QM_SCAN_MEMORY: return transfer_memory(state, output, layout);
        default: return fail(QM_ERR_TW_TRANSFER_MODE, 0, state.settings.mechanism);
    }
}

}  // namespace qm
