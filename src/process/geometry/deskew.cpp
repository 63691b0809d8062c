// The skew of a page: the centres of its characters vote for the direction of the lines that they lie on.
#include <cmath>
#include <numeric>

#include "process/geometry/components.hpp"
#include "process/geometry/rotate.hpp"
#include "quillmark/module/process.h"

namespace qm {
namespace {

constexpr double largest_skew = 89;
constexpr double half_turn = 180;

int64_t diagonal_of(double width, double height) {
    return static_cast<int64_t>(std::sqrt(width * width + height * height));
}

int64_t diagonal_of(const rect& box) { return diagonal_of(box.right - box.left, box.bottom - box.top); }

/// Moves the boxes of about the commonest size, which are the characters, to the front and returns them.
Result<std::span<const rect>> deskew_boxes_filter(std::span<rect> boxes) {
    constexpr int64_t bin_width = 10;
    constexpr int64_t smallest_character = 8;

    int64_t last_bin = 0;
    for (const rect& box : boxes) last_bin = std::max(last_bin, diagonal_of(box) / bin_width);
    auto bins = QM_TRY(buffer<uint32_t>::create(last_bin + 1));
    for (const rect& box : boxes) ++bins[static_cast<size_t>(diagonal_of(box) / bin_width)];

    // The first bin holds the dust, and the last one the frames and pictures.
    const int64_t typical_bin = last_bin < 2 ? 1 : std::max_element(bins.begin() + 1, bins.end() - 1) - bins.begin();
    // Takes the upper end of the bin. Diagonals of 24, 25, 27 and 180 give bins 2, 2, 2 and 18, so
    // typical is 10 * 3 = 30 and boxes from 15 to 60 stay. Of equally full bins the lower one
    // counts.
    const int64_t typical = bin_width * (typical_bin + 1);
    const auto dropped = std::ranges::remove_if(boxes, [&](const rect& box) {
        const int64_t diagonal = diagonal_of(box);
        return diagonal < std::max(typical / 2, smallest_character) || diagonal > 2 * typical;
    });
    return boxes.first(boxes.size() - dropped.size());
}

/// Directions of the normal of the text lines, in degrees.
struct vote_result {
    double peak_angle = 0;  ///< of the one line with the most characters
    double sum_angle = 0;   ///< that puts the most characters on a line with another
    bool has_peak = false;
};

// A Hough transform: for a normal at angle t, characters on one line share the distance x * cos t
// + y * sin t, so they fall into the same bin or close to it.
Result<vote_result> deskew_hough_search(std::span<const rect> characters, double low, double high, double step,
                                        const bitmap_view& page) {
    constexpr int64_t one = 1 << 16;
    constexpr uint32_t votes_by_chance = 3;
    // The fine search may reach past either end, as with a rough angle of 0, so its range is cut;
    // the results count from the cut `low`.
    low = std::max(low, 0.0);
    high = std::min(high, half_turn);
    const int32_t angle_count = truncated(std::abs(high - low) / step);

    const int64_t diagonal = diagonal_of(page.width(), page.height());
    const int64_t last_bin = diagonal / 3;
    // Maps distances up to diagonal + width onto the bins. A page of 300 by 400 has the diagonal
    // 500 and 166 as its last bin, so 800 / 166, about 4.8 pixels, share a bin.
    const int64_t scale = truncated(static_cast<double>(last_bin) / static_cast<double>(diagonal + page.width()) * one);
    auto votes = QM_TRY(buffer<uint32_t>::create(last_bin + 1));

    // Three votes cannot win even on a tie, since no bin lies below the initial peak_bin of 0; a
    // peak takes four.
    uint32_t peak_votes = votes_by_chance;
    size_t peak_bin = 0;
    int32_t peak_index = angle_count;
    uint32_t best_sum = 0;
    int32_t sum_index = 0;
    for (int32_t k = 0; k < angle_count; ++k) {
        const double radians = (low + k * step) * 0.017453292522222223;
        const int64_t cosine = truncated(std::cos(radians) * one);
        const int64_t sine = truncated(std::sin(radians) * one);
        std::ranges::fill(votes, 0);
        for (const rect& box : characters) {
            const int64_t x = std::midpoint(box.left, box.right);
            const int64_t y = std::midpoint(box.top, box.bottom);
            // Past 90 degrees the cosine is negative and the sum can fall below 0; adding the
            // width, more than x can take away, prevents that.
            const int64_t distance = (page.width() * one + cosine * x + sine * y) / one;
            ++votes[static_cast<size_t>(std::clamp<int64_t>((distance * scale + one / 2) / one, 0, last_bin))];
        }

        uint32_t sum = 0;
        for (size_t bin = 0; bin < votes.size(); ++bin) {
            // A character alone in its bin lines up with nothing: bins of 5, 1 and 2 give a sum of
            // 7.
            if (votes[bin] > 1) sum += votes[bin];
            // Of equal peaks the nearest line wins, and then the first angle.
            if (votes[bin] > peak_votes || (votes[bin] == peak_votes && bin < peak_bin)) {
                peak_votes = votes[bin];
                peak_bin = bin;
                peak_index = k;
            }
        }
        if (sum > best_sum) {
            best_sum = sum;
            sum_index = k;
        }
    }
    return vote_result{low + peak_index * step, low + sum_index * step, peak_votes > votes_by_chance};
}

/// Whether so few characters, so far apart, cannot show so small an angle.
bool is_below_resolution(double angle, size_t character_count, const bitmap_view& page) {
    const double area = static_cast<double>(page.width()) * page.height();
    const double spacing = std::trunc(std::sqrt(area / static_cast<double>(character_count)) + 0.5);
    const double limit = std::atan(spacing / (2.0 * std::max(page.width(), page.height()))) * 57.29577950560105;
    return limit > 1 && limit / 3 > std::abs(angle);
}

Result<double> deskew_angle_estimate(const bitmap& page, bool ink) {
    constexpr double coarse_step = 1;
    constexpr double fine_step = 0.05;
    constexpr double crosswise = 80;
    constexpr size_t enough_for_a_peak = 130;
    constexpr double negligible = 0.1;

    buffer<rect> boxes = QM_TRY(deskew_boxes_collect(page, ink));
    const std::span<const rect> characters = QM_TRY(deskew_boxes_filter(boxes));
    if (characters.empty()) return 0.0;

    const vote_result coarse = QM_TRY(deskew_hough_search(characters, 0, half_turn, coarse_step, page));
    // The strongest single line decides when there are many characters, or when the two estimates
    // lie 80 degrees or more apart; otherwise the sum over all lines does, which needs no peak.
    const bool trusts_peak =
        std::abs(coarse.peak_angle - coarse.sum_angle) >= crosswise || characters.size() >= enough_for_a_peak;
    if (trusts_peak && !coarse.has_peak) return 0.0;

    const double rough = trusts_peak ? coarse.peak_angle : coarse.sum_angle;
    const vote_result fine =
        QM_TRY(deskew_hough_search(characters, rough - coarse_step, rough + coarse_step, fine_step, page));
    // Level lines have a normal of 90 degrees, so a normal of 88.5 gives a skew of 1.5.
    const double angle = half_turn / 2 - (trusts_peak ? fine.peak_angle : fine.sum_angle);

    // `boxes` still counts what the filter dropped. A collection that reached most_boxes skips
    // this test.
    const bool is_doubtful = boxes.size() < most_boxes && is_below_resolution(angle, characters.size(), page);
    return is_doubtful || std::abs(angle) <= negligible ? 0.0 : angle;
}

/// Measures the skew and calls `use(angle, value of the paper)`.
template <class Use>
Status with_skew(image_record& image, Use use) {
    if (image.pixels.bits() != 1) return fail(QM_ERR_BIT_COUNT, image.pixels.bits());
    // A first palette entry with some blue counts as light, so the ink is the bit 1 and the paper
    // 0; otherwise it is the reverse.
    const bool ink = image.pixels.palette()[0].blue != 0;
    const auto work = [&]() -> Status { return use(QM_TRY(deskew_angle_estimate(image.pixels, ink)), uint8_t{!ink}); };
    return ink ? between_polarity_passes(image, work) : work();
}

Status iQM_IP_deskew_angle_find(image_record& image, double* result) {
    QM_TRY(require(result));
    // A failed measurement or a skew beyond largest_skew thus leaves 0, while at other depths the
    // caller's value is untouched and the call fails.
    if (image.pixels.bits() == 1) *result = 0;
    return with_skew(image, [&](double angle, uint8_t) {
        if (std::abs(angle) <= largest_skew) *result = angle;
        return Status();
    });
}

Status iQM_IP_deskew_auto(image_record& image, double minimum_angle, int32_t size_mode, bool is_limited) {
    return with_skew(image, [&](double angle, uint8_t paper) {
        // Both ends are excluded: with a minimum of 0.5 an angle of 0.5 leaves the image alone.
        // Without the limits even an angle of 0 goes on to the rotation.
        if (is_limited && (std::abs(angle) <= minimum_angle || std::abs(angle) >= largest_skew)) return Status();
        return iQM_IP_rotate_any_angle_bkgrnd(image, angle, size_mode, &paper);
    });
}

}  // namespace

QM_API int32_t QM_CALL QM_IP_deskew_angle_find(HQUIL image, double* angle) {
    return framed(image, [&](image_record& record) { return iQM_IP_deskew_angle_find(record, angle); });
}

QM_API int32_t QM_CALL QM_IP_deskew_auto(HQUIL image, double minimum_angle, int32_t size_mode) {
    return framed(image,
                  [&](image_record& record) { return iQM_IP_deskew_auto(record, minimum_angle, size_mode, true); });
}

QM_API int32_t QM_CALL QPb_deskew_auto_limitation(HQUIL image, double minimum_angle, int32_t size_mode,
                                                  int32_t is_limited) {
    return framed(image, [&](image_record& record) {
        return iQM_IP_deskew_auto(record, minimum_angle, size_mode, is_limited != 0);
    });
}

}  // namespace qm
