/*
 * Changes decoded rows on their way into the image. While the decoder runs, a row_editor takes the
 * place of the descriptor's row callback, edits a copy of each row and hands it to the callback it
 * replaced. The decoder needs to know nothing of this.
 */
#include "formats/fax/row_edits.hpp"

#include <utility>

#include "image/bits.hpp"
#include "process/geometry/mirrored_row.hpp"

namespace qm {
namespace {

/// Stands in for the descriptor's row callback while it lives.
class row_editor {
public:
    // The descriptor now points to this object, which is why it must be neither copied nor moved.
    row_editor(IO_descriptor& io, int32_t height, row_edits edits, buffer<uint8_t> row, mirrored_row mirror)
        : io_(io),
          next_(std::exchange(io.row_set, edit)),
          next_context_(std::exchange(io.row_set_context, this)),
          height_(height),
          edits_(edits),
          row_(std::move(row)),
          mirror_(std::move(mirror)) {}
    row_editor(const row_editor&) = delete;
    row_editor& operator=(const row_editor&) = delete;
    ~row_editor() {
        io_.row_set = next_;
        io_.row_set_context = next_context_;
    }

private:
    static int32_t QM_CALL edit(void* context, const uint8_t* row, int32_t y, uint32_t size) {
        return static_cast<row_editor*>(context)->pass_on({row, size}, y);
    }

    int32_t pass_on(const_bytes row, int32_t y) {
        // The row comes in as const, so the edits need a copy. The caller must pass at least
        // row_.size() bytes; any beyond that are dropped.
        std::ranges::copy(row.first(row_.size()), row_.begin());
        // Comes before the mirroring, which has to find the pixels in their proper places.
        if (edits_.reverses_bits_of_each_byte) reverse_bits_of_each(row_);
        if (edits_.mirrors) {
            mirror_.load(row_);
            mirror_.store(row_);
        }
        // In an image of 100 rows, row 0 goes to 99 and row 99 to 0.
        const int32_t target = edits_.turns_upside_down ? height_ - 1 - y : y;
        return next_(next_context_, row_.data(), target, static_cast<uint32_t>(row_.size()));
    }

    IO_descriptor& io_;
    QM_row_set_callback next_;
    void* next_context_;
    int32_t height_;
    row_edits edits_;
    buffer<uint8_t> row_;
    mirrored_row mirror_;
};

}  // namespace

Status with_row_edits(IO_descriptor& io, const bitmap_header& header, row_edits edits,
                      const std::function<Status()>& decode) {
    // Without edits the decoder calls the descriptor's callback directly, and no row is copied.
    if (edits == row_edits{}) return decode();

    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    mirrored_row mirror = QM_TRY(mirrored_row::create(header.width, header.bits));
    // Created after the allocations, so that their failure leaves the callback untouched. It lives
    // until decode has returned and then restores the callback, on failure too.
    row_editor editor(io, header.height, edits, std::move(row), std::move(mirror));
    return decode();
}

}  // namespace qm
