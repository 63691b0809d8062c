// The scripted source's events and transfers: native bitmaps, strips in the application's memory, plain or
// compressed, and files that the source writes itself.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "support/scanner/session.hpp"

namespace scripted {
namespace {

// The source's own posted message is known by this number together with the cookie in wParam;
// lParam then carries the event value that event_call reads.
constexpr UINT wake_message = WM_APP + 0x5c1;
constexpr WPARAM wake_cookie = 0x5c1;

struct page_form {
    int32_t width, height, bits;
    TW_UINT16 pixel_type;
};

// Nothing is cached: settings and capabilities are read afresh at each call. Changing width or
// pixel type between two strips of one page would therefore change the row length half way through
// it.
page_form form_of(const session& s) {
    return {static_cast<int32_t>(s.get(key::width)), static_cast<int32_t>(s.get(key::height)), page_bits(s),
            static_cast<TW_UINT16>(capability_current(s, ICAP_PIXELTYPE))};
}

// s.page counts pages already ended, so the first page of an enabling is number 1 until end_page
// runs. The script's page settings and the keys of page_data use the same count.
int32_t page_number(const session& s) { return s.page + 1; }

double resolution(const session& s, TW_UINT16 cap) { return fix32_value(fix32_of_bits(capability_current(s, cap))); }

/// A jam or a cancel that the script sets for this page.
std::optional<answer> interruption(const session& s) {
    // A setting of 0 matches no page because numbers start at 1. If both settings name the same
    // page, the jam wins.
    if (page_number(s) == s.get(key::jam_page)) return failed(TWCC_PAPERJAM);
    if (page_number(s) == s.get(key::cancel_page)) return answer{TWRC_CANCEL, TWCC_SUCCESS};
    return std::nullopt;
}

bool mechanism_is(const session& s, TW_UINT16 mechanism) { return capability_current(s, ICAP_XFERMECH) == mechanism; }

// Appends the low bytes of the value, lowest first: 0x0102 in 2 bytes becomes 02 01. Higher bytes
// are dropped.
void put_le(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

/// The page as a packed bitmap: header, palette, rows from the bottom.
std::vector<uint8_t> bitmap_of_page(const session& s) {
    const page_form form = form_of(s);
    const bool white_first = s.get(key::white_first) != 0;
    const uint32_t colors = form.bits == 24 ? 0 : 1u << form.bits;
    // Bitmap rows are padded to a multiple of four bytes. At width 40, 1 bit gives (40 + 31) / 32
    // * 4 = 8 bytes, and 24 bits give 991 / 32 * 4 = 120.
    const uint32_t stride = ((static_cast<uint32_t>(form.width) * static_cast<uint32_t>(form.bits) + 31) / 32) * 4;
    // The header wants pixels per metre: 300 dpi / 0.0254 rounds to 11811.
    const auto per_metre = static_cast<uint32_t>(std::lround(resolution(s, ICAP_XRESOLUTION) / 0.0254));
    std::vector<uint8_t> out;
    // The 40-byte header starts here. Order and widths of these fields matter beyond the format
    // itself, because file_transfer_call reads the colour count back from byte 32.
    put_le(out, 40, 4);
    put_le(out, static_cast<uint32_t>(form.width), 4);
    put_le(out, static_cast<uint32_t>(form.height), 4);
    put_le(out, 1, 2);
    put_le(out, static_cast<uint32_t>(form.bits), 2);
    put_le(out, 0, 4);
    put_le(out, stride * static_cast<uint32_t>(form.height), 4);
    put_le(out, per_metre, 4);
    put_le(out, per_metre, 4);
    put_le(out, colors, 4);
    put_le(out, 0, 4);
    for (uint32_t i = 0; i < colors; ++i) {
        uint32_t color = 0;
        if (form.bits == 1) {
            // With white_first, entry 0 is white and entry 1 black; without it they change places.
            color = (i == 0) == white_first ? 0xffffff : 0;
        } else {
            color = form.pixel_type == TWPT_PALETTE ? palette_color(static_cast<int32_t>(i)) : i * 0x010101;
        }
        // Written lowest byte first, 0xRRGGBB comes out as blue, green, red and a zero, which is
        // the order of a bitmap palette.
        put_le(out, color, 4);
    }
    // A positive height in the header means that the bottom row comes first.
    for (int32_t y = form.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int32_t x = 0; x < form.width; ++x) {
            uint32_t value = page_pixel(page_number(s), form.bits, x, y);
            if (form.bits == 1) {
                // page_pixel gives 0 for black. When entry 0 is white, the index has to flip along
                // with the palette, or the page would come out inverted.
                if (white_first) value ^= 1;
                // The leftmost pixel sits in the highest bit: x = 10 goes to byte 1, bit 5.
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(value << (7 - x % 8));
            } else if (form.bits == 8) {
                row[static_cast<size_t>(x)] = static_cast<uint8_t>(value);
            } else {
                // Bitmaps store blue first, so the lowest byte of 0xRRGGBB leads; memory_row and
                // the TIFF rows go the other way.
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>(x * 3 + c)] = static_cast<uint8_t>(value >> (8 * c));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

/// One row as the standard sends it in memory: red first, and dark or light by the pixel flavour.
void memory_row(const session& s, const page_form& form, int32_t y, uint8_t* row) {
    const bool vanilla = capability_current(s, ICAP_PIXELFLAVOR) == TWPF_VANILLA;
    // Memory rows end at a whole byte, without the four-byte padding of a bitmap: 40 pixels at 1
    // bit take 5 bytes here, 8 there.
    const auto bytes = static_cast<size_t>((form.width * form.bits + 7) / 8);
    // One-bit pixels are OR-ed in below, and the application's buffer may still hold an earlier
    // strip.
    std::memset(row, 0, bytes);
    for (int32_t x = 0; x < form.width; ++x) {
        const uint32_t value = page_pixel(page_number(s), form.bits, x, y);
        if (form.bits == 1) {
            row[x / 8] |= static_cast<uint8_t>(((vanilla ? value ^ 1 : value) & 1) << (7 - x % 8));
        } else if (form.bits == 8) {
            // Vanilla means that 0 is the lightest shade, so grey levels are inverted. Palette
            // values are indices and stay as they are, since an inverted index would pick another
            // colour.
            const bool light_is_zero = vanilla && form.pixel_type == TWPT_GRAY;
            row[x] = static_cast<uint8_t>(light_is_zero ? 255 - value : value);
        } else {
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>(value >> (16 - 8 * c));
        }
    }
}

// Null means that the page goes out as plain rows, either because no compression is set or because
// the script gave no data. Otherwise the pointer leads into the session's map and holds only while
// that entry stays unchanged.
const std::vector<uint8_t>* compressed_data(const session& s) {
    if (capability_current(s, ICAP_COMPRESSION) == TWCP_NONE) return nullptr;
    // Data given for this very page goes before the data for every page under -1.
    for (const int32_t page : {page_number(s), -1}) {
        const auto found = s.page_data.find(page);
        if (found != s.page_data.end()) return &found->second;
    }
    return nullptr;
}

// Cuts the prepared bytes into buffer-sized pieces without regard to rows. 1000 bytes into a
// buffer of 400 go out as 400, 400 and 200, and the third call answers TWRC_XFERDONE.
answer compressed_strip(session& s, const std::vector<uint8_t>& data, TW_IMAGEMEMXFER& strip, uint8_t* target) {
    // Once everything is sent, further calls fail until end_page clears bytes_sent. Empty data
    // ends here at the first call, as 0 >= 0.
    if (s.bytes_sent >= data.size()) return failed(TWCC_SEQERROR);
    const size_t chunk = std::min<size_t>(strip.Memory.Length, data.size() - s.bytes_sent);
    if (chunk == 0) return failed(TWCC_BADVALUE);
    std::memcpy(target, data.data() + s.bytes_sent, chunk);
    s.bytes_sent += chunk;
    const page_form form = form_of(s);
    strip.Compression = static_cast<TW_UINT16>(capability_current(s, ICAP_COMPRESSION));
    strip.BytesPerRow = 0;
    strip.Columns = static_cast<TW_UINT32>(form.width);
    // A compressed piece has no row count of its own, so each one names the height of the whole
    // page.
    strip.Rows = static_cast<TW_UINT32>(form.height);
    strip.XOffset = 0;
    strip.YOffset = 0;
    // The excess is merely claimed; the copy above stays within the buffer length.
    strip.BytesWritten = static_cast<TW_UINT32>(chunk + static_cast<size_t>(s.get(key::excess_written)));
    s.state = transferring;
    return {s.bytes_sent == data.size() ? TWRC_XFERDONE : TWRC_SUCCESS, TWCC_SUCCESS};
}

answer plain_strip(session& s, TW_IMAGEMEMXFER& strip, uint8_t* target) {
    const page_form form = form_of(s);
    const bool ends_empty = s.get(key::empty_last_strip) != 0;
    // All rows are out. The one call still answered is the empty strip, if the script asks for it
    // and it has not been sent; ended_empty keeps it from being sent twice.
    if (s.rows_sent >= form.height) {
        if (!ends_empty || s.ended_empty) return failed(TWCC_SEQERROR);
        s.ended_empty = true;
        strip.Compression = TWCP_NONE;
        strip.BytesPerRow = static_cast<TW_UINT32>((form.width * form.bits + 7) / 8);
        strip.Columns = static_cast<TW_UINT32>(form.width);
        strip.Rows = 0;
        strip.XOffset = 0;
        strip.YOffset = static_cast<TW_UINT32>(s.rows_sent);
        strip.BytesWritten = 0;
        return {TWRC_XFERDONE, TWCC_SUCCESS};
    }
    const auto row_bytes = static_cast<TW_UINT32>((form.width * form.bits + 7) / 8);
    // Only whole rows are sent. A 24-bit row of 40 pixels takes 120 bytes, so a buffer of 256
    // holds 2 rows and a page of 30 rows needs 15 strips.
    const TW_UINT32 fit = strip.Memory.Length / row_bytes;
    // A buffer shorter than one row is refused before any progress is noted, so the application
    // can retry with a larger one.
    if (fit == 0) return failed(TWCC_BADVALUE);
    const auto rows = static_cast<int32_t>(std::min<TW_UINT32>(fit, static_cast<TW_UINT32>(form.height - s.rows_sent)));
    for (int32_t i = 0; i < rows; ++i)
        memory_row(s, form, s.rows_sent + i, target + static_cast<size_t>(i) * row_bytes);
    strip.Compression = TWCP_NONE;
    strip.BytesPerRow = row_bytes;
    strip.Columns = static_cast<TW_UINT32>(form.width);
    // Rows and BytesWritten may claim more than the loop above wrote; rows_sent advances by the
    // true number, so the next strip still starts at the right row.
    strip.Rows = static_cast<TW_UINT32>(rows + s.get(key::excess_rows));
    strip.XOffset = 0;
    strip.YOffset = static_cast<TW_UINT32>(s.rows_sent);
    strip.BytesWritten = static_cast<TW_UINT32>(rows) * row_bytes + static_cast<TW_UINT32>(s.get(key::excess_written));
    s.rows_sent += rows;
    s.state = transferring;
    // When an empty strip is to follow, the strip with the last rows answers plain success, so
    // that the application asks once more and gets TWRC_XFERDONE there.
    return {s.rows_sent == form.height && !ends_empty ? TWRC_XFERDONE : TWRC_SUCCESS, TWCC_SUCCESS};
}

/// A small uncompressed single-strip TIFF file of the page.
std::vector<uint8_t> tiff_of_page(const session& s) {
    // The file is laid out as header, pixels, directory, then the values too long for a directory
    // entry. The offsets are computed first because the header already points to the directory.
    const page_form form = form_of(s);
    const auto row_bytes = static_cast<uint32_t>((form.width * form.bits + 7) / 8);
    const uint32_t pixel_bytes = row_bytes * static_cast<uint32_t>(form.height);
    // Must equal the number of tag() calls below, as extra is computed from it.
    const uint16_t entries = 11;
    // A TIFF directory starts at an even offset: 15 pixel bytes are rounded up to 16, which puts
    // it at 24.
    const uint32_t directory = 8 + (pixel_bytes + 1) / 2 * 2;
    const uint32_t extra = directory + 2 + entries * 12 + 4;  // resolutions, then the bits per sample of RGB
    std::vector<uint8_t> out{'I', 'I', 42, 0};
    put_le(out, directory, 4);
    std::vector<uint8_t> row(row_bytes);
    for (int32_t y = 0; y < form.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < form.width; ++x) {
            const uint32_t value = page_pixel(page_number(s), form.bits, x, y);
            if (form.bits == 1) {
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(value << (7 - x % 8));
            } else if (form.bits == 8) {
                row[static_cast<size_t>(x)] = static_cast<uint8_t>(value);
            } else {
                for (int c = 0; c < 3; ++c)
                    row[static_cast<size_t>(x * 3 + c)] = static_cast<uint8_t>(value >> (16 - 8 * c));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    // Adds the padding byte after an odd number of pixel bytes, so that the directory lands on the
    // offset promised in the header.
    out.resize(directory);
    // Appends one 12-byte entry. A 16-bit value written as 4 little-endian bytes has its low half
    // first, where readers expect it. Entries must be added in ascending order of id.
    const auto tag = [&](uint16_t id, uint16_t type, uint32_t count, uint32_t value) {
        put_le(out, id, 2);
        put_le(out, type, 2);
        put_le(out, count, 4);
        put_le(out, value, 4);
    };
    const uint32_t samples = form.bits == 24 ? 3 : 1;
    put_le(out, entries, 2);
    tag(256, 4, 1, static_cast<uint32_t>(form.width));
    tag(257, 4, 1, static_cast<uint32_t>(form.height));
    // Three 16-bit depths take 6 bytes and don't fit the entry's 4, so RGB gives an offset
    // instead: past the two resolutions of 8 bytes each. A single depth is stored in place.
    tag(258, 3, samples, samples == 3 ? extra + 16 : static_cast<uint32_t>(form.bits));
    tag(259, 3, 1, 1);
    tag(262, 3, 1, form.bits == 24 ? 2 : 1);
    // The pixels start right behind the 8-byte header.
    tag(273, 4, 1, 8);
    tag(277, 3, 1, samples);
    tag(278, 4, 1, static_cast<uint32_t>(form.height));
    tag(279, 4, 1, pixel_bytes);
    tag(282, 5, 1, extra);
    tag(283, 5, 1, extra + 8);
    put_le(out, 0, 4);
    const auto dpi = static_cast<uint32_t>(std::lround(resolution(s, ICAP_XRESOLUTION)));
    // Two fractions, dpi over 1, for the entries 282 and 283.
    for (int i = 0; i < 2; ++i) {
        put_le(out, dpi, 4);
        put_le(out, 1, 4);
    }
    // These are written at every depth, though only the RGB entry points to them.
    for (int i = 0; i < 3; ++i) put_le(out, 8, 2);
    return out;
}

bool write_file(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the expression so that the file is closed even after a short write.
    // It can fail by itself, when buffered bytes don't reach the disk.
    return std::fclose(file) == 0 && written;
}

}  // namespace

// Grey and palette pages share the default of 8 bits; code that must tell them apart looks at the
// pixel type.
int32_t page_bits(const session& s) {
    switch (capability_current(s, ICAP_PIXELTYPE)) {
        case TWPT_BW: return 1;
        case TWPT_RGB: return 24;
        default: return 8;
    }
}

int32_t page_count_at_enable(const session& s) {
    // The low 16 bits are taken as signed, so 0xFFFF becomes -1, which asks for all pages.
    const auto wanted = static_cast<int16_t>(capability_current(s, CAP_XFERCOUNT) & 0xffff);
    const int32_t available = capability_current(s, CAP_FEEDERENABLED) != 0 ? s.sheets : 1;
    // With 3 sheets in the feeder, a wish for 2 gives 2, a wish for 5 gives 3, and -1 gives 3.
    return wanted > 0 ? std::min<int32_t>(wanted, available) : available;
}

void end_page(session& s) {
    // With nothing pending, page and sheet counts stay put and only the strip progress below is
    // cleared.
    if (s.pending > 0) {
        --s.pending;
        ++s.page;
        if (capability_current(s, CAP_FEEDERENABLED) != 0 && s.sheets > 0) --s.sheets;
    }
    // Zero progress is how memory_transfer_call knows the first strip of a page. Left standing,
    // these would make the next page fail with a sequence error.
    s.rows_sent = 0;
    s.bytes_sent = 0;
    s.ended_empty = false;
}

void start_watchdog(session& s) {
    // Ends the running timer first, since the session remembers a single id and an older timer
    // would keep firing unrecognised.
    stop_watchdog(s);
    s.watchdog = SetTimer(nullptr, 0, static_cast<UINT>(s.get(key::watchdog_ms)), nullptr);
}

void stop_watchdog(session& s) {
    if (s.watchdog != 0) KillTimer(nullptr, s.watchdog);
    // KillTimer leaves a WM_TIMER that is already queued. With the id cleared, event_call no
    // longer takes such a message for its own.
    s.watchdog = 0;
}

answer event_call(session& s, TW_EVENT& posted, call& record) {
    const MSG* message = static_cast<const MSG*>(posted.pEvent);
    if (message == nullptr) return failed(TWCC_BADVALUE);
    // Set before any decision, so that a message that isn't the source's goes back with MSG_NULL.
    posted.TWMessage = MSG_NULL;
    if (message->message == wake_message && message->wParam == wake_cookie && s.state == source_enabled) {
        // A ready event with no page pending turns into a close request, as there is nothing to
        // transfer. The state advances for a real ready event only.
        const bool ready = static_cast<event>(message->lParam) == event::ready && s.pending > 0;
        posted.TWMessage = ready ? MSG_XFERREADY : MSG_CLOSEDSREQ;
        if (ready) s.state = transfer_ready;
    } else if (message->message == WM_TIMER && s.watchdog != 0 && message->wParam == s.watchdog) {
        // Nobody transfers or closes: ask to close, as a user would, and say so in the record.
        stop_watchdog(s);
        posted.TWMessage = MSG_CLOSEDSREQ;
        record.extra = 1;
    } else {
        return {TWRC_NOTDSEVENT, TWCC_SUCCESS};
    }
    record.value = posted.TWMessage;
    return {TWRC_DSEVENT, TWCC_SUCCESS};
}

answer image_info_call(session& s, TW_IMAGEINFO& info) {
    const page_form form = form_of(s);
    info = {};
    info.XResolution = fix32_of_bits(capability_current(s, ICAP_XRESOLUTION));
    info.YResolution = fix32_of_bits(capability_current(s, ICAP_YRESOLUTION));
    info.ImageWidth = form.width;
    const int64_t claimed = s.get(key::reported_length);
    // An unknown length goes before a claimed one, and the true height is used when neither is
    // set.
    info.ImageLength = s.get(key::length_unknown) != 0 ? -1
                       : claimed != 0                  ? static_cast<TW_INT32>(claimed)
                                                       : form.height;
    info.SamplesPerPixel = static_cast<TW_INT16>(form.bits == 24 ? 3 : 1);
    for (int i = 0; i < info.SamplesPerPixel; ++i)
        info.BitsPerSample[i] = static_cast<TW_INT16>(form.bits == 1 ? 1 : 8);
    const int64_t reported = s.get(key::reported_bits);
    // Only the total depth is overridden; SamplesPerPixel and BitsPerSample keep describing the
    // real page.
    info.BitsPerPixel = static_cast<TW_INT16>(reported != 0 ? reported : form.bits);
    info.PixelType = static_cast<TW_INT16>(form.pixel_type);
    // Compression is named only when memory strips will really carry it, by the same test that
    // memory_transfer_call uses to choose the kind of strip.
    info.Compression = mechanism_is(s, TWSX_MEMORY) && compressed_data(s) != nullptr
                           ? static_cast<TW_UINT16>(capability_current(s, ICAP_COMPRESSION))
                           : TWCP_NONE;
    return {};
}

answer native_transfer_call(session& s, TW_HANDLE* handle) {
    if (!mechanism_is(s, TWSX_NATIVE)) return failed(TWCC_SEQERROR);
    if (const auto stopped = interruption(s)) {
        // A cancelled transfer still moves the session on to transferring, while a jam leaves the
        // state as it was. In both cases the caller's handle is not touched.
        if (stopped->result == TWRC_CANCEL) s.state = transferring;
        return *stopped;
    }
    *handle = nullptr;
    // With the setting on, the call reports success and leaves the handle null.
    if (s.get(key::null_native_handle) == 0) {
        const std::vector<uint8_t> bitmap = bitmap_of_page(s);
        // The block is not freed here: by the TWAIN standard it belongs to the application once
        // the transfer is done.
        HGLOBAL block = GlobalAlloc(GHND, bitmap.size());
        if (block == nullptr) return failed(TWCC_LOWMEMORY);
        std::memcpy(GlobalLock(block), bitmap.data(), bitmap.size());
        GlobalUnlock(block);
        *handle = block;
    }
    s.state = transferring;
    return {TWRC_XFERDONE, TWCC_SUCCESS};
}

// These sizes are answers only; memory_transfer_call does not hold the application's buffer to
// them.
answer memory_setup_call(session& s, TW_SETUPMEMXFER& setup) {
    setup = {static_cast<TW_UINT32>(s.get(key::min_buffer)), static_cast<TW_UINT32>(s.get(key::max_buffer)),
             static_cast<TW_UINT32>(s.get(key::preferred_buffer))};
    return {};
}

answer memory_transfer_call(session& s, TW_IMAGEMEMXFER& strip, call& record) {
    // Noted ahead of the checks, so that the record shows the buffer of refused calls too.
    record.value = strip.Memory.Length;
    record.extra = strip.Memory.Flags;
    if (!mechanism_is(s, TWSX_MEMORY)) return failed(TWCC_SEQERROR);
    // A jam or cancel strikes at the first strip of a page; once bytes or rows have gone out, the
    // page runs to its end.
    if (s.rows_sent == 0 && s.bytes_sent == 0) {
        if (const auto stopped = interruption(s)) return *stopped;
    }
    if (strip.Memory.TheMem == nullptr || (strip.Memory.Flags & (TWMF_POINTER | TWMF_HANDLE)) == 0)
        return failed(TWCC_BADVALUE);
    // If both flags are set, the memory is treated as a handle, which must be locked to get an
    // address.
    const bool by_handle = (strip.Memory.Flags & TWMF_HANDLE) != 0;
    auto* target = static_cast<uint8_t*>(by_handle ? GlobalLock(strip.Memory.TheMem) : strip.Memory.TheMem);
    if (target == nullptr) return failed(TWCC_BADVALUE);
    const std::vector<uint8_t>* data = compressed_data(s);
    // The answer is held back until the handle is unlocked, so a refused strip leaves no lock
    // behind.
    const answer result = data != nullptr ? compressed_strip(s, *data, strip, target) : plain_strip(s, strip, target);
    if (by_handle) GlobalUnlock(strip.Memory.TheMem);
    return result;
}

answer file_transfer_call(session& s, call& record) {
    if (!mechanism_is(s, TWSX_FILE)) return failed(TWCC_SEQERROR);
    if (const auto stopped = interruption(s)) {
        if (stopped->result == TWRC_CANCEL) s.state = transferring;
        return *stopped;
    }
    // Without a file name set, the page goes to TWAIN.TMP in the current directory as a bitmap,
    // whatever format was set.
    const char* name = s.file.FileName[0] != 0 ? s.file.FileName : "TWAIN.TMP";
    const TW_UINT16 format = s.file.FileName[0] != 0 ? s.file.Format : TWFF_BMP;
    std::snprintf(record.text, sizeof record.text, "%s", name);
    record.extra = format;
    std::vector<uint8_t> bytes;
    if (format == TWFF_BMP) {
        const std::vector<uint8_t> bitmap = bitmap_of_page(s);
        // Takes the colour count from the header just built; two bytes are enough for the largest,
        // 256.
        const uint32_t colors = bitmap[32] | bitmap[33] << 8;
        put_le(bytes, 'B' | 'M' << 8, 2);
        put_le(bytes, static_cast<uint32_t>(14 + bitmap.size()), 4);
        put_le(bytes, 0, 4);
        // Offset of the pixels: 14 + 40 + 4 per colour, so 62 at 1 bit, 1078 at 8 and 54 at 24.
        put_le(bytes, 14 + 40 + colors * 4, 4);
        bytes.insert(bytes.end(), bitmap.begin(), bitmap.end());
    } else if (format == TWFF_TIFF) {
        bytes = tiff_of_page(s);
    } else {
        return failed(TWCC_BADVALUE);
    }
    // After a failed write the state stays as it was.
    if (!write_file(name, bytes)) return failed(TWCC_OPERATIONERROR);
    s.state = transferring;
    return {TWRC_XFERDONE, TWCC_SUCCESS};
}

answer palette_call(session& /*s*/, TW_PALETTE8& palette) {
    palette.NumColors = 256;
    palette.PaletteType = TWPA_RGB;
    for (int32_t i = 0; i < 256; ++i) {
        const uint32_t color = palette_color(i);
        // Uses the same colours as the palette bitmaps. Entry 10 is index 10 with red 10, green
        // 245, blue 5; the casts cut off the higher channels.
        palette.Colors[i] = {static_cast<TW_UINT8>(i), static_cast<TW_UINT8>(color >> 16),
                             static_cast<TW_UINT8>(color >> 8), static_cast<TW_UINT8>(color)};
    }
    return {};
}

}  // namespace scripted
