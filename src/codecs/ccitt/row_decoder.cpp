// The names a0, a1, a2, b1 and b2 are those of T.4, 4.2.1.3.1.
#include "codecs/ccitt/row_decoder.hpp"

#include <algorithm>

namespace qm::ccitt {
namespace {

/// Longer than any row, and short enough to add two of them to a column.
constexpr int32_t endless_run = 1 << 29;

/// A run length, run_symbol::zeros or run_symbol::end_of_data.
[[gnu::always_inline]] inline int32_t read_run(bit_reader& reader, colour of) {
    const auto& table = run_table_by_colour[of];
    int32_t part = reader.read(table);
    int32_t made_up = 0;
    while (part >= make_up_step) {
        made_up = std::min(made_up + part, endless_run);
        part = reader.read(table);
    }
    return part < 0 ? part : made_up + part;
}

enum class on_nonsense { read_on, end_row };

template <on_nonsense policy>
row_end decode_modes(bit_reader& shared_reader, row_pair& rows) {
    bit_reader reader = shared_reader;
    const int32_t width = rows.current.width();
    int32_t* const first = rows.current.begin();
    int32_t* next = first;
    const int32_t* b1 = rows.reference.begin();  // always a change to the colour opposite to a0's
    int32_t a0 = 0;
    row_end::reason_type reason = row_end::complete;

    reader.refill();
    for (;;) {
        const int32_t mode = reader.read(mode_table);

        // All seven vertical modes share one path: which of them comes next is anybody's guess, and the processor's
        // wrong guesses would cost more than all the rest.
        if (mode <= max_vertical_offset) [[likely]] {
            a0 = *b1 + mode;
            if (a0 >= width) break;
            if (a0 > next[-1]) [[likely]] {
                *next++ = a0;
            } else if (policy == on_nonsense::end_row && next != first) {
                reason = row_end::damaged;
                break;
            } else {
                a0 = std::max(next[-1], 0);
                next = flip_at(next, a0);
            }
            // Only a step to the left can bring the change before b1 into play again.
            if (b1[-1] > a0) [[unlikely]] {
                --b1;
                continue;
            }
            ++b1;
        } else if (mode == mode_symbol::horizontal) {
            reader.refill();
            const colour first_colour = colour_after(next - first);
            const int32_t first_run = read_run(reader, first_colour);
            const int32_t second_run = read_run(reader, opposite(first_colour));
            if (first_run < 0 || second_run <= 0) [[unlikely]] {
                if (policy == on_nonsense::end_row || reader.has_ended()) {
                    reason = row_end::damaged;
                    break;
                }
                if (first_run < 0 || second_run < 0) continue;
            }
            const int32_t a1 = a0 + first_run;
            a0 = a1 + second_run;
            if (a1 >= width) break;
            next = flip_at(next, a1);
            if (a0 >= width) break;
            next = flip_at(next, a0);
        } else if (mode == mode_symbol::pass) {
            a0 = b1[1];
            if (a0 >= width) break;
            b1 += 2;
        } else {
            reason = row_end::zeros;
            break;
        }
        while (*b1 <= a0) b1 += 2;
    }

    rows.current.close(next);
    shared_reader = reader;
    return {reader.has_ended() ? row_end::end_of_data : reason, std::min(a0, width)};
}

}  // namespace

row_end decode_1d_row(bit_reader& shared_reader, change_row& row) {
    bit_reader reader = shared_reader;
    const int32_t width = row.width();
    int32_t* next = row.begin();
    int32_t column = 0;
    int32_t run = 0;

    for (colour of = white;; of = opposite(of)) {
        if (of == white) reader.refill();
        run = read_run(reader, of);
        if (run < 0) break;
        column += run;
        if (column >= width) break;
        next = flip_at(next, column);
    }

    row.close(next);
    shared_reader = reader;
    if (run >= 0) return {row_end::complete, width};
    return {run == run_symbol::zeros ? row_end::zeros : row_end::end_of_data, column};
}

row_end decode_2d_row(bit_reader& reader, row_pair& rows) { return decode_modes<on_nonsense::read_on>(reader, rows); }

row_end decode_g4_row(bit_reader& reader, row_pair& rows) { return decode_modes<on_nonsense::end_row>(reader, rows); }

}  // namespace qm::ccitt
