// The names a0, a1, a2, b1 and b2 are those of T.4, 4.2.1.3.1.
#include "codecs/ccitt/row_encoder.hpp"

#include <algorithm>

namespace qm::ccitt {
namespace {

[[gnu::always_inline]] inline void put_run(bit_writer& writer, colour of, int32_t run) {
    const run_codes& codes = run_codes_by_colour[of];
    while (run >= make_up_step) {
        const int32_t steps = std::min(run, longest_make_up) / make_up_step;
        writer.put(codes.make_up[steps - 1]);
        run -= steps * make_up_step;
    }
    writer.put(codes.terminating[run]);
}

}  // namespace

uint64_t coded_size_limit(const row_pair& rows) {
    // A run costs a mode code, a terminating code and a make-up code, and one more of those for each longest make-up.
    // A pass code uses up two changes of the reference row.
    constexpr uint64_t bytes_per_run = 4;
    constexpr uint64_t bytes_per_make_up = 2;
    const uint64_t runs = rows.current.changes().size() + 2;
    return runs * bytes_per_run + rows.current.width() / longest_make_up * bytes_per_make_up +
           rows.reference.changes().size();
}

void encode_1d_row(bit_writer& shared_writer, const change_row& row) {
    bit_writer writer = shared_writer;
    const int32_t width = row.width();
    int32_t column = 0;
    for (const int32_t* next = row.begin();; next += 2) {
        const int32_t white_end = next[0];
        const int32_t black_end = next[1];
        put_run(writer, white, white_end - column);
        if (white_end == width) break;
        put_run(writer, black, black_end - white_end);
        if (black_end == width) break;
        column = black_end;
    }
    shared_writer = writer;
}

void encode_2d_row(bit_writer& shared_writer, const row_pair& rows) {
    bit_writer writer = shared_writer;
    const int32_t width = rows.current.width();
    const int32_t* const first = rows.current.begin();
    const int32_t* a1 = first;
    const int32_t* b1 = rows.reference.begin();  // always a change to the same colour as a1
    int32_t a0 = 0;

    for (;;) {
        const auto vertical = static_cast<uint32_t>(*a1 - *b1 + max_vertical_offset);
        if (b1[1] < *a1) {
            a0 = b1[1];
            b1 += 2;
            writer.put(pass_code);
            continue;
        }
        if (vertical < vertical_codes.size()) [[likely]] {
            a0 = *a1++;
            writer.put(vertical_codes[vertical]);
            if (a0 == width) break;
            // Only a step to the left can bring the change before b1 into play again.
            if (b1[-1] > a0) [[unlikely]] {
                --b1;
                continue;
            }
            ++b1;
        } else {
            const colour first_colour = colour_after(a1 - first);
            writer.put(horizontal_code);
            put_run(writer, first_colour, a1[0] - a0);
            put_run(writer, opposite(first_colour), a1[1] - a1[0]);
            a0 = a1[1];
            a1 += 2;
            if (a0 == width) break;
        }
        while (*b1 <= a0) b1 += 2;
    }
    shared_writer = writer;
}

}  // namespace qm::ccitt
