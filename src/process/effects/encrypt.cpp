// Scrambling an area under a password. It is no cipher worth the name, but stored images must come back, so every
// detail stays as it is.
//
// The passes work on the image itself, a line at a time: a whole unpacked copy of a large bitonal page would take eight
// times the page. Each line of a pass can be undone on its own, so a stop undoes what was done instead.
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

constexpr direction opposite(direction way) {
    return way == direction::forward ? direction::inverse : direction::forward;
}

/// A shift pass over the lines of one axis, or the pass that masks each row with the password.
struct pass {
    axis along;
    bool masks;
};

/// Decryption undoes the passes of encryption in the opposite order; the mask in the middle is its own inverse.
constexpr std::array<pass, 5> passes_for(direction way) {
    const axis first = way == direction::forward ? axis::columns : axis::rows;
    const axis second = way == direction::forward ? axis::rows : axis::columns;
    return {{{first, false}, {second, false}, {axis::rows, true}, {first, false}, {second, false}}};
}

/// The columns and rows of an area of packed rows, each moved to and from a buffer in unpacked form.
class area_lines {
public:
    area_lines(const bitmap& pixels, const rect& area)
        : pixels_(pixels), area_(area), pixel_size_(unpacked_pixel_size(pixels.bits())) {}

    int32_t count(axis along) const { return along == axis::rows ? rect_height(area_) : rect_width(area_); }

    /// The first pixel of each line of the axis; rows count from the area's top and columns from its left.
    int32_t coordinate(axis along, int32_t index) const {
        return index + (along == axis::rows ? area_.top : area_.left);
    }

    /// Reads a line into the start of `buffer`, and gives the part that holds it.
    bytes read(axis along, int32_t index, bytes buffer) const {
        const bytes line = buffer.first(static_cast<size_t>(count(opposite_of(along))) * pixel_size_);
        if (along == axis::rows) {
            DIB_row_segment_get(pixels_, segment_of(area_, index), line);
        } else {
            with_depth(pixels_.bits(), [&]<int Bits>() { copy_column<Bits>(area_.left + index, line, false); });
        }
        return line;
    }

    /// At 1 and 4 bits only the low bits of each byte are kept.
    void write(axis along, int32_t index, bytes line) const {
        if (along == axis::rows) {
            DIB_row_segment_set(pixels_, segment_of(area_, index), line);
        } else {
            with_depth(pixels_.bits(), [&]<int Bits>() { copy_column<Bits>(area_.left + index, line, true); });
        }
    }

private:
    static constexpr axis opposite_of(axis along) { return along == axis::rows ? axis::columns : axis::rows; }

    /// Between column x of the area and the unpacked bytes of `line`, into the image when `stores`.
    template <int Bits>
    void copy_column(int32_t x, bytes line, bool stores) const {
        uint8_t* unpacked = line.data();
        for (int32_t y = area_.top; y <= area_.bottom; ++y, unpacked += pixel_size_) {
            if constexpr (Bits < 8) {
                const pixel_row<Bits> row(pixels_.row(y));
                if (stores) {
                    row.set(x, *unpacked);
                } else {
                    *unpacked = static_cast<uint8_t>(row.get(x));
                }
            } else {
                uint8_t* stored = pixels_.row(y).data() + static_cast<size_t>(x) * pixel_size_;
                if (stores) {
                    std::memcpy(stored, unpacked, pixel_size_);
                } else {
                    std::memcpy(unpacked, stored, pixel_size_);
                }
            }
        }
    }

    const bitmap& pixels_;
    rect area_;
    int32_t pixel_size_;
};

/// The passes over an area, in place.
class scrambler {
public:
    static Result<scrambler> create(const rect& area, int32_t bits, password_bytes password) {
        scrambler result(area, bits, password);
        QM_TRY(result.line_.resize(result.longest_line_));
        QM_TRY(result.shuffled_.resize(result.longest_line_));
        return result;
    }

    /// All five passes. A stop by the progress callback undoes the lines already changed, so that the image is left as
    /// it was.
    Status run(const bitmap& pixels, direction way) {
        const area_lines lines(pixels, area_);
        const std::array<pass, 5> passes = passes_for(way);
        for (size_t done = 0; done < passes.size(); ++done) {
            const pass& current = passes[done];
            for (int32_t i = 0; i < lines.count(current.along); ++i) {
                change_line(lines, current, i, way);
                if (Status stop = progress_.report(i); stop.failed()) {
                    undo(lines, std::span(passes).first(done), current, i, way);
                    return stop;
                }
            }
        }
        return {};
    }

private:
    scrambler(const rect& area, int32_t bits, password_bytes password)
        : area_(area),
          longest_line_(int64_t{std::max(rect_width(area), rect_height(area))} * unpacked_pixel_size(bits)),
          password_(password),
          stride_(static_cast<size_t>(std::max<int64_t>(
              std::accumulate(password.begin(), password.end(), int64_t{0}) / std::ssize(password), 1))),
          progress_(saturated<int32_t>(3 * int64_t{rect_height(area)} + 2 * int64_t{rect_width(area)})) {}

    /// Undoes lines 0 to `last` of `stopped`, and then the whole passes before it, the latest first.
    void undo(const area_lines& lines, std::span<const pass> finished, const pass& stopped, int32_t last,
              direction way) {
        const direction back = opposite(way);
        for (int32_t i = last; i >= 0; --i) change_line(lines, stopped, i, back);
        for (auto each = finished.rbegin(); each != finished.rend(); ++each) {
            for (int32_t i = 0; i < lines.count(each->along); ++i) change_line(lines, *each, i, back);
        }
    }

    void change_line(const area_lines& lines, const pass& current, int32_t index, direction way) {
        const bytes line = lines.read(current.along, index, line_);
        if (current.masks) {
            mask_with_password(line);
        } else {
            shift_line(line, static_cast<size_t>(lines.coordinate(current.along, index)), way);
        }
        lines.write(current.along, index, line);
    }

    /// The password restarts with every row.
    void mask_with_password(bytes line) const {
        size_t next = 0;
        for (uint8_t& value : line) {
            value ^= password_[next];
            if (++next == password_.size()) next = 0;
        }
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
    int64_t longest_line_;
    password_bytes password_;
    size_t stride_;  // the mean of the password's bytes
    progress_meter progress_;
    buffer<uint8_t> line_;
    buffer<uint8_t> shuffled_;
};

Status scramble(image_record& image, const rect* area, int32_t method, const char* password, direction way) {
    QM_TRY(require(password));
    QM_TRY(require_depth(image.pixels, {1, 4, 8, 24}));
    const password_bytes key(reinterpret_cast<const int8_t*>(password), std::strlen(password));
    if (key.empty()) return fail(QM_ERR_PASSWORD_LENGTH, 0);
    if (method != QM_ENCRYPT_SHUFFLE) return fail(QM_ERR_ENCRYPTION_MODE, method);

    auto passes = QM_TRY(scrambler::create(working_rect(image.pixels, area), image.pixels.bits(), key));
    return with_packed_rows(image, [&] { return passes.run(image.pixels, way); });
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
