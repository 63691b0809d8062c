/*
 * Fetches rows from the image, codes them and adds the marks and the segment that the variant
 * calls for. The table of layouts translates a variant into a way to code rows, a kind of EOL and
 * a wrapping, and the rest of the code goes by these three. CCITT_write drives a band_encoder in a
 * fixed order: put_start, put_row with an index that counts from 0, put_end. Before each of these
 * it has the output make room for the largest possible result. The exports check their arguments
 * and then take the same path.
 */
#include "codecs/ccitt/encoder.hpp"

#include <algorithm>
#include <array>

#include "codecs/ccitt/coded_output.hpp"
#include "codecs/ccitt/row_encoder.hpp"
#include "core/frame.hpp"
#include "io/rows.hpp"
#include "io/stream.hpp"

namespace qm {
namespace {

using namespace ccitt;

// With ibm_mmr the first row is one-dimensional between two tagged EOLs, and the others are
// two-dimensional without any.
enum class coding { one_dimensional, two_dimensional, g4, ibm_mmr };
// An aligned EOL has zeros put before it so that it ends on a byte boundary.
enum class eols { none, anywhere, aligned };
enum class wrapping { bare, ioca, modca };

struct layout {
    int32_t variant;
    coding rows;
    eols marks;
    // The defaults are for bare variants, which have no segment and never use the id.
    wrapping around = wrapping::bare;
    ioca::compression_id ioca_id = {};
};

constexpr std::array<layout, 12> layouts{{
    {QM_CCITT_1D_PLAIN, coding::one_dimensional, eols::none},
    {QM_CCITT_1D, coding::one_dimensional, eols::anywhere},
    {QM_CCITT_1D_ALIGNED, coding::one_dimensional, eols::aligned},
    {QM_CCITT_2D, coding::two_dimensional, eols::anywhere},
    {QM_CCITT_2D_ALIGNED, coding::two_dimensional, eols::aligned},
    {QM_CCITT_G4, coding::g4, eols::none},
    {QM_CCITT_IOCA_1D, coding::one_dimensional, eols::anywhere, wrapping::ioca, ioca::g3_1d},
    {QM_CCITT_IOCA_G4, coding::g4, eols::none, wrapping::ioca, ioca::g4},
    {QM_CCITT_IOCA_MMR, coding::ibm_mmr, eols::anywhere, wrapping::ioca, ioca::ibm_mmr},
    {QM_CCITT_MODCA_1D, coding::one_dimensional, eols::anywhere, wrapping::modca, ioca::g3_1d},
    {QM_CCITT_MODCA_G4, coding::g4, eols::none, wrapping::modca, ioca::g4},
    {QM_CCITT_MODCA_MMR, coding::ibm_mmr, eols::anywhere, wrapping::modca, ioca::ibm_mmr},
}};

Result<layout> layout_of(int32_t variant) {
    const auto found = std::ranges::find(layouts, variant, &layout::variant);
    if (found == layouts.end()) return fail(QM_ERR_OUT_OF_LIMITS, variant);
    return *found;
}

/// Puts the rows of a band and the marks of its layout together.
class band_encoder {
public:
    /// No group of marks takes more bytes.
    static constexpr size_t marks_size_limit = 32;

    band_encoder(bit_writer& bits, const layout& chosen, const ccitt_write_options& options)
        : bits_(bits), layout_(chosen), options_(options) {}

    void put_start() {
        // Tagged rows bring their own EOL in front, and rows without EOLs need no mark, so only
        // one-dimensional data with EOLs can start with one. In a segment it always does, whatever
        // eol_at_start says.
        if (layout_.rows != coding::one_dimensional || layout_.marks == eols::none) return;
        if (layout_.around != wrapping::bare) {
            bits_.put(eol_code);
        } else if (options_.eol_at_start) {
            bits_.put(eol_in_two_bytes);
        }
    }

    void put_row(const row_pair& rows, int32_t index) {
        switch (layout_.rows) {
            case coding::one_dimensional: return put_1d_row(rows.current, index);
            case coding::two_dimensional:
                // With k = 4 the rows 0, 4 and 8 are one-dimensional. With k of 0 or less the
                // index itself is compared, which only the first row passes. The index is that
                // within the band, so each band starts with a row that needs no reference.
                return put_tagged_row(rows, (options_.k > 0 ? index % options_.k : index) == 0);
            case coding::g4: return encode_2d_row(bits_, rows);
            case coding::ibm_mmr:
                // Only the first row gets past this line. The EOL put behind it carries the tag
                // for two-dimensional rows, and none follows until the end marks.
                if (index > 0) return encode_2d_row(bits_, rows);
                put_tagged_row(rows, true);
                put_eol_and_tag(false);
        }
    }

    void put_end() {
        if (layout_.rows == coding::g4) {
            for (int32_t i = 0; i < eols_in_eofb; ++i) bits_.put(eol_code);
        } else if (layout_.marks != eols::none && (options_.end_marks || layout_.rows == coding::ibm_mmr)) {
            // The longest group of marks: when aligned, six times 32 bits, or 24 bytes, which
            // stays below marks_size_limit.
            for (int32_t i = 0; i < eols_in_rtc; ++i) put_rtc_eol();
        }
    }

private:
    static constexpr int32_t eols_in_eofb = 2;
    static constexpr int32_t eols_in_rtc = 6;
    // The same bits with a greater length, which puts four more zeros in front.
    static constexpr code_word eol_in_two_bytes{eol_code.bits, 16};

    void put_eol() {
        if (layout_.marks != eols::aligned) return bits_.put(eol_code);
        // The zeros fill up the byte begun, and the 16 bits that follow then end on a boundary. A
        // reader takes the extra zeros for fill.
        bits_.put_zeros(bits_.free_bits());
        bits_.put(eol_in_two_bytes);
    }

    void put_eol_and_tag(bool is_one_dimensional) {
        put_eol();
        bits_.put({is_one_dimensional, 1});
    }

    void put_rtc_eol() {
        // Behind tagged rows each EOL has a tag bit of 1, and even the aligned variant puts them
        // without fill between, 6 * 13 = 78 bits in all.
        if (layout_.rows != coding::one_dimensional) {
            bits_.put(eol_code);
            bits_.put({1, 1});
        } else if (layout_.marks == eols::aligned) {
            bits_.put_zeros(eol_in_two_bytes.length);
            bits_.put(eol_in_two_bytes);
        } else {
            bits_.put(eol_code);
        }
    }

    void put_1d_row(const change_row& row, int32_t index) {
        encode_1d_row(bits_, row);
        // Without EOLs the byte boundary is the only mark between rows, and a decoder relies on it
        // to find the next one.
        if (layout_.marks == eols::none) return bits_.pad_to_byte_boundary();
        // The last row is the last one asked for. If fetching stops earlier, the last row coded
        // keeps its EOL.
        const bool goes_without = layout_.marks == eols::aligned && options_.no_last_eol && index == options_.rows - 1;
        if (!goes_without) put_eol();
    }

    void put_tagged_row(const row_pair& rows, bool is_one_dimensional) {
        // Here the EOL precedes its row, while put_1d_row puts it behind.
        put_eol_and_tag(is_one_dimensional);
        if (is_one_dimensional) {
            encode_1d_row(bits_, rows.current);
        } else {
            encode_2d_row(bits_, rows);
        }
    }

    bit_writer& bits_;
    layout layout_;
    // Held by reference, like the bit writer, so both must outlive the encoder.
    const ccitt_write_options& options_;
};

Result<std::optional<ioca::segment_writer>> segment_for(const layout& chosen, const bitmap_header& header,
                                                        std::endian order) {
    if (chosen.around == wrapping::bare) return std::nullopt;
    // The segment has 16-bit fields for the size of the whole image, not of the band: 65,535
    // passes, while 65,536 or a negative number fails.
    if (!std::in_range<uint16_t>(header.width) || !std::in_range<uint16_t>(header.height)) {
        return fail(QM_ERR_OUT_OF_LIMITS, header.width, header.height);
    }
    return ioca::segment_writer(static_cast<uint16_t>(header.width), static_cast<uint16_t>(header.height),
                                chosen.ioca_id, chosen.around == wrapping::modca, order);
}

/// A caller of the exports chooses the order of a segment's words on its descriptor.
Status checked_write(IO_descriptor* io, const bitmap_header* header, coding accepted, ccitt_write_options options) {
    QM_TRY(require(io));
    QM_TRY(require(header));
    // Each export takes only the variants of its own coding, so WriteG4 refuses QM_CCITT_1D
    // although the table has it.
    if (QM_TRY(layout_of(options.variant)).rows != accepted) return fail(QM_ERR_OUT_OF_LIMITS, options.variant);
    options.segment_order = IO_byte_order_get(*io);
    return CCITT_write(*io, *header, options);
}

int32_t exported_write(IO_descriptor* io, const bitmap_header* header, coding accepted, ccitt_write_options options) {
    return unframed([&] { return checked_write(io, header, accepted, options); });
}

}  // namespace

Status CCITT_write(IO_descriptor& io, const bitmap_header& header, const ccitt_write_options& options) {
    const layout chosen = QM_TRY(layout_of(options.variant));
    if (header.bits != 1) return fail(QM_ERR_BIT_COUNT_UNSUPPORTED, header.bits);
    // Added up in 64 bits, as the sum could overflow an int32_t. With this check, first_row + done
    // stays in range in the loop below.
    if (int64_t{options.first_row} + options.rows > INT32_MAX) return fail(QM_ERR_OUT_OF_LIMITS, options.first_row);

    coded_output output(io, options.fill_order, QM_TRY(segment_for(chosen, header, options.segment_order)));
    row_pair rows = QM_TRY(row_pair::create(header.width));
    run_row_fetch fetch = QM_TRY(run_row_fetch::create(io, header.width));
    band_encoder encoder(output.bits(), chosen, options);

    QM_TRY(output.make_room(band_encoder::marks_size_limit));
    encoder.put_start();

    Status stop;
    int32_t done = 0;
    for (; done < options.rows; ++done) {
        // A failure here does not return at once. The rows coded so far still get their end marks,
        // and the status is handed on at the very end.
        const Result<change_list> fetched = fetch_reporting_stop(fetch, options.first_row + done);
        if (fetched.failed()) {
            stop = fetched.status();
            break;
        }
        rows.current.assign(fetched.value(), options.white_is_one);
        // The limit depends on the changes of both rows, so it can only be worked out once the
        // current row is assigned. The marks come on top, since put_row may add EOLs.
        QM_TRY(output.make_room(coded_size_limit(rows) + band_encoder::marks_size_limit));
        encoder.put_row(rows, done);
        // The row just coded becomes the reference, which a two-dimensional row after it is coded
        // against.
        rows.advance();
    }
    // IBM MMR has no form without its first row.
    if (chosen.rows == coding::ibm_mmr && done == 0) return stop;

    QM_TRY(output.make_room(band_encoder::marks_size_limit));
    encoder.put_end();
    QM_TRY(output.finish());
    // An error in finishing the output has returned above and so takes precedence over the stop.
    return stop;
}

QM_API int32_t QM_CALL WriteG3_1D(IO_descriptor* io, uint32_t /*tag*/, const bitmap_header* header, int32_t fill_order,
                                  int32_t variant, int32_t white_is_one, int32_t rows, int32_t first_row,
                                  int32_t eol_at_start, int32_t no_last_eol, int32_t end_marks) {
    return exported_write(io, header, coding::one_dimensional,
                          {.variant = variant,
                           .rows = rows,
                           .first_row = first_row,
                           .fill_order = fill_order,
                           .white_is_one = white_is_one != 0,
                           .eol_at_start = eol_at_start != 0,
                           .no_last_eol = no_last_eol != 0,
                           .end_marks = end_marks != 0});
}

// The options for EOLs and end marks keep their defaults: Group 4 rows have no EOLs, and put_end
// writes the EOFB regardless.
QM_API int32_t QM_CALL WriteG4(IO_descriptor* io, uint32_t /*tag*/, const bitmap_header* header, int32_t fill_order,
                               int32_t variant, int32_t white_is_one, int32_t rows, int32_t first_row) {
    return exported_write(io, header, coding::g4,
                          {.variant = variant,
                           .rows = rows,
                           .first_row = first_row,
                           .fill_order = fill_order,
                           .white_is_one = white_is_one != 0});
}

}  // namespace qm
