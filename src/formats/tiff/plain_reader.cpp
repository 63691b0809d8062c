// Pages whose samples are stored as they are, or with PackBits.
#include <algorithm>
#include <functional>

#include "core/arithmetic.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/tiff/colors.hpp"
#include "formats/tiff/pixel_readers.hpp"
#include "formats/tiff/row_converter.hpp"
#include "formats/tiff/strip_source.hpp"

namespace qm::tiff {
namespace {

// Limits a unit to 4 * 4 = 16 luma samples, followed by its two chroma samples.
constexpr uint32_t largest_subsampling = 4;
constexpr size_t ycbcr_samples = 3;

/// Calls `read(source, y, rows_left)` for the rows of each strip; it answers how many it took, 0 when the data has
/// ended. Returns the number of rows read.
Result<int32_t> for_each_row(const read_job& job, auto read) {
    const TIF_info& page = job.page;
    // Without this test a page of no strips would skip the loop below and be reported as read to
    // its last row.
    if (page.strips_per_image == 0 || (page.has_planes() && page.strips_per_plane == 0))
        return fail(QM_ERR_PIXELS_READ);

    strip_source source(job.data, page);
    for (uint32_t strip = 0; strip < page.strips_per_image; ++strip) {
        const row_range rows = page.rows_of(strip);
        // A strip that has no rows ends the loop, and the page then counts as complete.
        if (rows.count == 0) break;
        QM_TRY(source.begin(strip));
        // One strip can take several calls, as its rows come singly or in groups that share
        // chroma. The third argument keeps a group from running past the end of its strip.
        for (int32_t y = rows.first; y < rows.end();) {
            const int32_t taken = QM_TRY(read(source, y, rows.end() - y));
            if (taken == 0) return y;
            y += taken;
        }
    }
    return static_cast<int32_t>(page.length);
}

// Each call opens a strip source of its own, so a page can be gone through twice: by `find_white`
// to measure it, then to deliver it. An empty row becomes the 0 at which `for_each_row` stops.
Result<int32_t> for_each_sample_row(const read_job& job, auto use) {
    return for_each_row(job, [&](strip_source& source, int32_t y, int32_t) -> Result<int32_t> {
        const const_bytes samples = QM_TRY(source.next_row());
        if (samples.empty()) return 0;
        QM_TRY(use(y, samples));
        return 1;
    });
}

void warn_unless_complete(const TIF_info& page, int32_t rows_read) {
    if (static_cast<uint32_t>(rows_read) < page.length) warn_end_of_data(rows_read);
}

/// Settles which sample of 16-bit grey is to become white.
Status find_white(const read_job& job, row_converter& converter) {
    // `narrow_gray` divides by the largest sample, so one has to be settled either way: the full
    // range without stretching, else the largest value found by reading the page once beforehand.
    if (!job.options.stretch_gray16) {
        job.page.largest_sample = UINT16_MAX;
        return {};
    }
    const auto measure = [&](int32_t, const_bytes samples) {
        converter.measure(samples);
        return Status();
    };
    return for_each_sample_row(job, measure).status();
}

/// Shows the range of samples that the page has as black to white.
void stretch_display(IO_descriptor& io, uint32_t smallest, uint32_t largest) {
    const bytes table = IO_gray16_table_get(io);
    for (uint32_t sample = 0; sample < table.size(); ++sample) {
        // Leaving out `largest` itself also avoids a division by zero when the page has a single
        // level. For a range of 100 to 300, sample 200 gives 255 * 100 / 200 = 127, sample 50
        // gives 0 and sample 300 gives 255.
        const bool is_within = sample >= smallest && sample < largest;
        table[sample] = static_cast<uint8_t>(is_within ? UINT8_MAX * (sample - smallest) / (largest - smallest)
                                             : sample < smallest ? 0
                                                                 : UINT8_MAX);
    }
}

/// Converts the rows that share their chroma samples.
class ycbcr_group_reader {
public:
    // The division needs a factor other than 0, which `tif_ycbcr_read` checks before it builds the
    // reader. Rounding up counts the partly used unit at the right edge: 10 pixels at 4 across
    // make 3 units.
    ycbcr_group_reader(const read_job& job, subsampling unit)
        : job_(job),
          model_(job.page.tags),
          unit_(unit),
          units_across_(divide_rounding_up(job.page.width, unit.across)) {}

    // Has to run before the first group is read, as it sizes the buffers that `read_planes` and
    // `deliver` write to. Interleaved units are read straight from the strip and need no luma
    // buffer.
    Status prepare() {
        if (job_.page.has_planes()) QM_TRY(luma_.resize(int64_t{job_.page.width} * unit_.down));
        return row_.resize(static_cast<int64_t>(row_size(job_.headers.image)));
    }

    Result<int32_t> operator()(strip_source& source, int32_t y, int32_t rows_left) {
        const int32_t rows = std::min(static_cast<int32_t>(unit_.down), rows_left);
        return job_.page.has_planes() ? read_planes(source, y, rows) : read_units(source, y, rows);
    }

private:
    // A unit holds its luma samples row by row, then one blue and one red chroma sample: 2 across
    // and 2 down make 4 + 2 = 6 bytes. Whole units are taken even when `rows` is smaller, and
    // their surplus luma rows are passed over.
    Result<int32_t> read_units(strip_source& source, int32_t y, int32_t rows) {
        const size_t luma_count = unit_.across * unit_.down;
        const size_t unit_size = luma_count + 2;
        const const_bytes units = QM_TRY(source.take(0, uint64_t{unit_size} * units_across_));
        if (units.empty()) return 0;
        return deliver(y, rows, [&](size_t x, size_t row) {
            // At 2 across and 2 down, x = 5 lies in unit 2, which starts at byte 12, and in that
            // unit's second column.
            const uint8_t* unit = &units[x / unit_.across * unit_size];
            return model_(unit[row * unit_.across + x % unit_.across], unit[luma_count], unit[luma_count + 1]);
        });
    }

    Result<int32_t> read_planes(strip_source& source, int32_t y, int32_t rows) {
        const size_t width = job_.page.width;
        const auto take = [&](size_t plane, size_t size) -> Result<const_bytes> {
            const const_bytes samples = QM_TRY(source.take(plane, size));
            // An empty answer fails the read and names the plane, whereas `read_units` answers 0
            // for it.
            if (samples.empty()) return fail(QM_ERR_PIXELS_READ, plane);
            return samples;
        };
        // The luma rows of the group are gathered first, because the one row of each chroma plane
        // serves them all.
        for (int32_t row = 0; row < rows; ++row) std::ranges::copy(QM_TRY(take(0, width)), &luma_[row * width]);
        const const_bytes blue = QM_TRY(take(1, units_across_));
        const const_bytes red = QM_TRY(take(2, units_across_));
        return deliver(y, rows, [&](size_t x, size_t row) {
            return model_(luma_[row * width + x], blue[x / unit_.across], red[x / unit_.across]);
        });
    }

    Result<int32_t> deliver(int32_t y, int32_t rows, auto color_at) {
        const std::span colors(reinterpret_cast<color*>(row_.data()), job_.page.width);
        for (int32_t row = 0; row < rows; ++row) {
            for (size_t x = 0; x < colors.size(); ++x) colors[x] = color_at(x, row);
            QM_TRY(IO_raster_set(job_.io(), y + row, row_));
        }
        return rows;
    }

    const read_job& job_;
    ycbcr_model model_;
    subsampling unit_;
    uint32_t units_across_;
    buffer<uint8_t> luma_;
    buffer<uint8_t> row_;
};

}  // namespace

Status TIF_plain_read(const read_job& job) {
    TIF_info& page = job.page;
    auto converter = QM_TRY(row_converter::create(page, job.headers));
    const bool is_gray16 = photometric::is_gray(page.photometric) && page.color_bits == 16;
    const bool stays_16_bits = job.headers.image.bits == 16;
    // Narrowing needs the white level before the first row is delivered, hence a pass of its own.
    if (is_gray16 && !stays_16_bits) QM_TRY(find_white(job, converter));

    const auto deliver = [&](int32_t y, const_bytes samples) { return converter.deliver(job.io(), y, samples); };
    warn_unless_complete(page, QM_TRY(for_each_sample_row(job, deliver)));

    // `widen_gray` measures 16-bit rows while they are delivered, so the range is known only after
    // the last one.
    if (is_gray16 && stays_16_bits && job.options.stretch_gray16)
        stretch_display(job.io(), page.smallest_sample, page.largest_sample);
    return {};
}

Status tif_ycbcr_read(const read_job& job) {
    const TIF_info& page = job.page;
    const subsampling unit = chroma_subsampling(page);
    const auto is_factor = [](uint32_t factor) { return factor >= 1 && factor <= largest_subsampling; };
    if (page.samples_per_pixel != ycbcr_samples || std::ranges::count(page.sample_bits(), 8) != ycbcr_samples) {
        return fail(QM_ERR_TIFF_BITS_PER_SAMPLE, page.bits_per_sample[0], page.samples_per_pixel);
    }
    if (!is_factor(unit.across) || !is_factor(unit.down)) return fail(QM_ERR_TIFF_TAG, tag::ycbcr_subsampling);

    ycbcr_group_reader reader(job, unit);
    QM_TRY(reader.prepare());
    // Passed by reference because `for_each_row` takes its callback by value, and the reader owns
    // the buffers that `prepare` has sized.
    warn_unless_complete(page, QM_TRY(for_each_row(job, std::ref(reader))));
    return {};
}

}  // namespace qm::tiff
