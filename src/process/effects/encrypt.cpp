// Scrambling an area under a password. It is no cipher worth the name, but stored images must come back, so every
// detail stays as it is.
#include <numeric>

#include "image/image.hpp"
#include "process/access/depths.hpp"
#include "process/access/segments.hpp"
#include "quillmark/effects.h"

namespace qm {
namespace {

/// Its bytes count as signed.
using password_bytes = std::span<const int8_t>;

enum class axis { columns, rows };
enum class direction { forward, inverse };

/// An unpacked copy of an area, and the passes over it.
class scrambler {
public:
    static Result<scrambler> create(const bitmap& pixels, const rect& area, password_bytes password) {
        scrambler result(area, unpacked_pixel_size(pixels.bits()), password);
        const auto longest_line = static_cast<int64_t>(std::max(result.width_, result.height_)) * result.pixel_size_;
        QM_TRY(result.line_.resize(longest_line));
        QM_TRY(result.shuffled_.resize(longest_line));
        QM_TRY(result.values_.resize(int64_t{result.width_} * result.height_ * result.pixel_size_));
        for (int32_t i = 0; i < result.height_; ++i) DIB_row_segment_get(pixels, segment_of(area, i), result.row(i));
        return result;
    }

    /// At 1 and 4 bits only the low bits of each byte are kept.
    Status store(const bitmap& pixels) {
        for (int32_t i = 0; i < height_; ++i) DIB_row_segment_set(pixels, segment_of(area_, i), row(i));
        return {};
    }

    Status shift_both_axes(direction way) {
        QM_TRY(shift(way == direction::forward ? axis::columns : axis::rows, way));
        return shift(way == direction::forward ? axis::rows : axis::columns, way);
    }

    Status mask_with_password() {
        for (int32_t i = 0; i < height_; ++i) {
            size_t next = 0;
            for (uint8_t& value : row(i)) {
                value ^= password_[next];
                if (++next == password_.size()) next = 0;
            }
            QM_TRY(progress_.report(i));
        }
        return {};
    }

private:
    scrambler(const rect& area, int32_t pixel_size, password_bytes password)
        : area_(area),
          width_(rect_width(area)),
          height_(rect_height(area)),
          pixel_size_(pixel_size),
          password_(password),
          stride_(static_cast<size_t>(std::max<int64_t>(
              std::accumulate(password.begin(), password.end(), int64_t{0}) / std::ssize(password), 1))),
          progress_(saturated<int32_t>(3 * int64_t{height_} + 2 * int64_t{width_})) {}

    size_t row_size() const { return static_cast<size_t>(width_) * pixel_size_; }
    bytes row(int32_t index) { return values_.span().subspan(index * row_size(), row_size()); }

    /// Calls `visit(in the area, in the line)` for each byte of a column.
    void for_each_in_column(int32_t index, bytes line, auto visit) {
        const bytes values = values_;
        const size_t size = pixel_size_;
        for (size_t i = 0, first = index * size; i < line.size(); i += size, first += row_size()) {
            for (size_t k = 0; k < size; ++k) visit(values[first + k], line[i + k]);
        }
    }

    Status shift(axis along, direction way) {
        const bytes column = line_.span().first(static_cast<size_t>(height_) * pixel_size_);
        for (int32_t i = 0; i < (along == axis::rows ? height_ : width_); ++i) {
            if (along == axis::rows) {
                shift_line(row(i), area_.top + i, way);
            } else {
                for_each_in_column(i, column, [](uint8_t value, uint8_t& copy) { copy = value; });
                shift_line(column, area_.left + i, way);
                for_each_in_column(i, column, [](uint8_t& value, uint8_t copy) { value = copy; });
            }
            QM_TRY(progress_.report(i));
        }
        return {};
    }

    /// Forward, the bytes are gathered by the stride and then turned to the right by the password byte of the line.
    void shift_line(bytes line, size_t coordinate, direction way) {
        const int64_t size = std::ssize(line);
        const int64_t turn = (password_[coordinate % password_.size()] % size + size) % size;
        const bytes shuffled = shuffled_.span().first(line.size());
        const auto for_each_pair = [&, stride = stride_](auto visit) {
            size_t next = 0;
            for (size_t first = 0; first < stride; ++first) {
                for (size_t i = first; i < line.size(); i += stride) visit(line[i], shuffled[next++]);
            }
        };

        if (way == direction::forward) {
            for_each_pair([](uint8_t value, uint8_t& gathered) { gathered = value; });
            std::ranges::rotate_copy(shuffled, shuffled.end() - static_cast<ptrdiff_t>(turn), line.begin());
        } else {
            std::ranges::rotate_copy(line, line.begin() + static_cast<ptrdiff_t>(turn), shuffled.begin());
            for_each_pair([](uint8_t& value, uint8_t gathered) { value = gathered; });
        }
    }

    rect area_;
    int32_t width_;
    int32_t height_;
    int32_t pixel_size_;
    password_bytes password_;
    size_t stride_;  // the mean of the password's bytes
    progress_meter progress_;
    buffer<uint8_t> values_;
    buffer<uint8_t> line_;
    buffer<uint8_t> shuffled_;
};

Status scramble(image_record& image, const rect* area, int32_t method, const char* password, direction way) {
    QM_TRY(require(password));
    QM_TRY(require_depth(image.pixels, {1, 4, 8, 24}));
    const password_bytes key(reinterpret_cast<const int8_t*>(password), std::strlen(password));
    if (key.empty()) return fail(QM_ERR_PASSWORD_LENGTH, 0);
    if (method != QM_ENCRYPT_SHUFFLE) return fail(QM_ERR_ENCRYPTION_MODE, method);

    auto copy = QM_TRY(scrambler::create(image.pixels, working_rect(image.pixels, area), key));
    QM_TRY(copy.shift_both_axes(way));
    QM_TRY(copy.mask_with_password());
    QM_TRY(copy.shift_both_axes(way));
    return with_packed_rows(image, [&] { return copy.store(image.pixels); });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_encrypt(HQUIL image, const QM_rect* area, int32_t method, const char* password) {
    return framed(image,
                  [&](image_record& record) { return scramble(record, area, method, password, direction::forward); });
}

QM_API int32_t QM_CALL QM_IP_decrypt(HQUIL image, const QM_rect* area, int32_t method, const char* password) {
    return framed(image,
                  [&](image_record& record) { return scramble(record, area, method, password, direction::inverse); });
}

}  // namespace qm
