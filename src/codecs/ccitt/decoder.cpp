/*
 * Decodes a band row by row and delivers each row to the image. CCITT_read stacks a bit reader on
 * the byte source and picks the routine for the variant; that routine decodes into the current row
 * of the band's row_pair, and deliver stores it and makes it the reference for the next. The Group
 * 3 and Group 4 routines just return when the data ends, and band::finish then supplies the
 * missing rows in white. IOCA MMR does not go through finish: a short band is an error there.
 */
#include "codecs/ccitt/decoder.hpp"

#include <algorithm>

#include "codecs/ccitt/row_decoder.hpp"
#include "io/rows.hpp"

namespace qm {
namespace {

using namespace ccitt;

/// The first integer of a read that found the coded data at an end.
constexpr int32_t data_ended = 1;

/// The rows of a band on their way to the image.
class band {
public:
    static Result<band> create(IO_descriptor& io, const ccitt_read_options& options) {
        run_row_store store = QM_TRY(run_row_store::create(io, options.width));
        return band(options, std::move(store), QM_TRY(row_pair::create(options.width)));
    }

    // With zero or fewer rows asked for, a band is complete from the start.
    bool is_complete() const { return done_ >= options_.rows; }
    int32_t done() const { return done_; }

    /// Delivers the current row, which becomes the reference.
    Status deliver() {
        // A failed delivery returns before the advance, so done_ counts delivered rows only and
        // the row number stays in step with it.
        QM_TRY(rows.current.deliver(store_, options_.first_row + done_, options_.white_is_one));
        rows.advance();
        ++done_;
        return {};
    }

    /// Makes up for the rows that decoding, which ended with `outcome`, has not delivered.
    Status finish(Status outcome) {
        if (is_complete()) return outcome;
        // This has to precede the filling, which raises done_ beyond the number of rows decoded.
        warn_end_of_data(done_, options_.rows);
        Status filling;
        while (filling.ok() && !is_complete()) {
            // Needed for each row, since deliver advances the pair.
            rows.current.clear();
            filling = deliver();
        }
        // An error from decoding takes precedence over one from the filling.
        return outcome.ok() ? filling : outcome;
    }

    row_pair rows;

private:
    band(const ccitt_read_options& options, run_row_store store, row_pair pair)
        : rows(std::move(pair)), options_(options), store_(std::move(store)) {}

    // A copy, because ReadIOCA_raw creates its band from a temporary.
    ccitt_read_options options_;
    run_row_store store_;
    int32_t done_ = 0;
};

/// One-dimensional and Group 4 pages are held as run lists, whose records have 16-bit fields.
Status check_record_length(const change_row& row) {
    // Two-dimensional Group 3 and IOCA MMR do without this check, as they do without the limit on
    // the width.
    const size_t changes = row.changes().size();
    return changes <= runs_row::max_changes ? Status() : fail(QM_ERR_OUT_OF_LIMITS, row.width(), changes);
}

// Data that ends where a tag bit is due gives QM_ERR_PIXELS_READ, not a default for the bit.
Result<bool> read_tag_bit(bit_reader& reader) {
    if (const std::optional<bool> bit = reader.read_bit()) return *bit;
    return fail(QM_ERR_PIXELS_READ, data_ended);
}

enum class row_mark { byte_boundary, eol };
enum class leading_eols { end_the_row, are_skipped };

/// A one-dimensional row and the mark behind it. False when there is none.
bool read_1d_row(bit_reader& reader, change_row& row, row_mark mark, leading_eols eols = leading_eols::end_the_row) {
    if (reader.has_ended()) return false;
    row_end end = decode_1d_row(reader, row);
    // Zeros in column 0 mean that the row stopped before its first run, at an EOL or fill. The row
    // is then decoded again from behind the next EOL, as often as needed.
    while (eols == leading_eols::are_skipped && end.reason == row_end::zeros && end.column == 0) {
        reader.find_eol(run_symbol::zeros_length);
        end = decode_1d_row(reader, row);
    }

    // A row cut off by the end of the data still counts as a row; it is the next call that returns
    // false.
    if (end.reason == row_end::end_of_data) return true;
    if (mark == row_mark::byte_boundary) {
        reader.skip_to_byte_boundary();
        return true;
    }
    // The zeros that ended the row are part of the EOL being looked for, so the search is told of
    // them. If no EOL follows, the row is given up.
    if (end.reason == row_end::zeros) return reader.find_eol(run_symbol::zeros_length);
    reader.find_eol();  // the last row needs none
    return true;
}

/// Whether the zeros that ended a row were those of an EOFB, which may be cut short.
bool is_at_eofb(bit_reader& reader) {
    // The row ended at 6 zeros, which leaves 12 - 6 = 6 bits of the first EOL, 000001. With the 11
    // zeros of the second that makes 17 bits, whose value is 1 << 11 = 2048. The final 1 of the
    // second EOL is not looked at.
    constexpr uint32_t rest_of_first_eol = eol_code.length - mode_symbol::zeros_length;
    return reader.peek(rest_of_first_eol + eol_zeros) == 1U << eol_zeros;
}

// Each of the following returns when the band is complete or the data has ended.

Status ReadG3_1D(bit_reader& reader, band& out, const ccitt_read_options& options) {
    const row_mark mark = options.variant == QM_CCITT_1D_PLAIN ? row_mark::byte_boundary : row_mark::eol;
    if (mark == row_mark::eol && options.eol_at_start) reader.find_eol();

    while (!out.is_complete()) {
        // Only ahead of the first row are EOLs passed over. Later on, an EOL in column 0 ends a
        // row that is delivered as it is.
        const leading_eols eols = out.done() == 0 ? leading_eols::are_skipped : leading_eols::end_the_row;
        if (!read_1d_row(reader, out.rows.current, mark, eols)) break;
        QM_TRY(check_record_length(out.rows.current));
        QM_TRY(out.deliver());
    }
    return {};
}

Status ReadG3_2D(bit_reader& reader, band& out) {
    // Tells whether the previous row has already taken the EOL behind it. If not, the loop
    // condition looks for the next one, which is also how decoding recovers from a damaged row.
    bool is_behind_eol = false;
    while (!out.is_complete() && (is_behind_eol || reader.find_eol())) {
        const bool is_one_dimensional = QM_TRY(read_tag_bit(reader));
        // Data that ends right behind the tag bit holds no further row.
        if (reader.has_ended()) break;

        if (is_one_dimensional) {
            if (!read_1d_row(reader, out.rows.current, row_mark::eol)) break;
            // With row_mark::eol, read_1d_row has passed the EOL or reached the end of the data.
            is_behind_eol = true;
        } else {
            const row_end end = decode_2d_row(reader, out.rows);
            is_behind_eol = end.reason == row_end::zeros;
            if (is_behind_eol) reader.find_eol(mode_symbol::zeros_length);

            // The rest of a row is white before an EOL, and black at the end of the data.
            out.rows.current.fill_from(end.column, is_behind_eol);
        }
        QM_TRY(out.deliver());
    }
    return {};
}

Status ReadG4(bit_reader& reader, band& out) {
    while (!out.is_complete() && !reader.has_ended()) {
        const row_end end = decode_g4_row(reader, out.rows);
        QM_TRY(check_record_length(out.rows.current));
        QM_TRY(out.deliver());
        // The row is delivered before this test, so one that an EOFB cuts short counts as decoded.
        // After zeros that are no EOFB, decoding goes on.
        if (end.reason == row_end::zeros && is_at_eofb(reader)) break;
    }
    return {};
}

/// One one-dimensional row between EOLs, then two-dimensional rows without any. The tag bits say nothing new.
Status ReadIOCA_MMR(bit_reader& reader, band& out, const ccitt_read_options& options) {
    // A failed delivery is not returned from here but ends the loop, and the number of rows
    // delivered then decides the result.
    Status delivery;
    if (reader.find_eol()) {
        QM_TRY(read_tag_bit(reader));
        if (!out.is_complete() && read_1d_row(reader, out.rows.current, row_mark::eol)) {
            delivery = out.deliver();
            // The EOL behind the first row has a tag bit as well. Left unread, it would be taken
            // for the first bit of the second row.
            if (delivery.ok()) QM_TRY(read_tag_bit(reader));
        }
    }
    while (delivery.ok() && !out.is_complete() && !reader.has_ended()) {
        const row_end end = decode_2d_row(reader, out.rows);
        out.rows.current.fill_from(end.column, false);
        delivery = out.deliver();
    }
    return out.is_complete() ? Status() : fail(QM_ERR_IOCA_MMR, options.rows, out.done());
}

Status read_raw_rows(byte_source& data, band& out) {
    const int32_t width = out.rows.current.width();
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(pixel_bytes(width, 1))));
    auto changes = QM_TRY(runs_builder::create(width));
    // Kept from row to row, because the pieces from the source need not match the rows. With rows
    // of 100 bytes and a piece of 250, the third row takes the last 50 and gets its other 50 from
    // the next piece.
    const_bytes at_hand;
    // A row without bytes would never ask for data, so such a band is left to finish.
    while (!out.is_complete() && !row.empty()) {
        for (bytes missing = row; !missing.empty();) {
            if (at_hand.empty()) at_hand = data.next();
            if (at_hand.empty()) return fail(QM_ERR_PIXELS_READ, data_ended);
            const size_t count = std::min(at_hand.size(), missing.size());
            std::copy_n(at_hand.begin(), count, missing.begin());
            at_hand = at_hand.subspan(count);
            missing = missing.subspan(count);
        }
        changes.assign_bits(row);
        // In these rows black is 1, whatever the options say of the rows delivered.
        out.rows.current.assign(changes.changes(), false);
        QM_TRY(out.deliver());
    }
    return {};
}

constexpr bool is_2d(int32_t variant) { return variant == QM_CCITT_2D || variant == QM_CCITT_2D_ALIGNED; }

}  // namespace

Status CCITT_read(IO_descriptor& io, const ccitt_read_options& options, byte_source& data) {
    ordered_source source(data, options.fill_order);
    bit_reader reader(source);
    const bool needs_records = !is_2d(options.variant) && options.variant != QM_CCITT_IOCA_MMR;
    // Refused before the band is created, so that nothing has been delivered yet.
    if (needs_records && options.width > runs_row::max_width) return fail(QM_ERR_OUT_OF_LIMITS, options.width);

    band out = QM_TRY(band::create(io, options));
    switch (options.variant) {
        case QM_CCITT_1D_PLAIN:
        case QM_CCITT_1D:
        case QM_CCITT_1D_ALIGNED: return out.finish(ReadG3_1D(reader, out, options));
        case QM_CCITT_2D:
        case QM_CCITT_2D_ALIGNED: return out.finish(ReadG3_2D(reader, out));
        case QM_CCITT_G4: return out.finish(ReadG4(reader, out));
        case QM_CCITT_IOCA_MMR: return ReadIOCA_MMR(reader, out, options);
        default: return fail(QM_ERR_OUT_OF_LIMITS, options.variant);
    }
}

Status CCITT_read(IO_descriptor& io, const ccitt_read_options& options) {
    // A short strip is not worth a long read.
    constexpr uint64_t look_ahead = 256;
    const bool has_length = options.length > (options.variant == QM_CCITT_G4 ? 1 : 0);
    // A length of 100 gives 356, and the buffer takes the smaller of that and the default. The sum
    // is made in 64 bits, so even the largest length does not wrap.
    const uint64_t expected = has_length ? options.length + look_ahead : UINT64_MAX;
    buffered_reader input(io, std::endian::native,
                          static_cast<size_t>(std::min<uint64_t>(expected, default_stream_buffer)));
    if (has_length && !is_2d(options.variant)) input.limit(options.length);
    stream_source data(input);
    return CCITT_read(io, options, data);
}

Status ReadIOCA_raw(IO_descriptor& io, const ccitt_read_options& options, byte_source& data) {
    ordered_source source(data, options.fill_order);
    // All other options keep their defaults, so the rows are delivered with white as 1.
    band out = QM_TRY(band::create(io, {.width = options.width, .rows = options.rows, .first_row = options.first_row}));
    // Missing data is reported as an error, but the rows it leaves open are still filled with
    // white first.
    return out.finish(read_raw_rows(source, out));
}

}  // namespace qm
