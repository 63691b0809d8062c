// ITU-T T.81 Annex H, with red, green and blue as they are.
#include "codecs/jpeg/encoder.hpp"
#include "codecs/jpeg/prediction.hpp"

namespace qm::jpeg {
namespace {

constexpr uint8_t fallback_predictor = 5;

/// Each plane holds this row and the one above.
Status fetch_samples(row_input& rows, const frame_header& frame, int32_t y, planes<uint16_t>& samples) {
    const uint8_t* source = QM_TRY(rows.get(y));
    const auto mask = static_cast<uint16_t>((1 << frame.precision) - 1);
    for (int c = 0; c < frame.component_count; ++c) {
        const std::span<uint16_t> row = samples[c].row(y);
        // The source holds its channels in the opposite order, so component 0 reads the last of
        // each pixel.
        const size_t channel = color_components - 1 - c;
        for (size_t x = 0; x < rows.width(); ++x) {
            row[x] =
                (frame.component_count == 1 ? rows.level(source, x) : source[x * color_components + channel]) & mask;
        }
        repeat_edge(row, rows.width());
    }
    return {};
}

void code_difference(auto& out, auto& table, int16_t difference) {
    const sized_value value = sized(difference);
    // Category 16 holds just the difference -32768, so its symbol says everything and no bits
    // follow.
    out.symbol(table, value.size, value.size == largest_difference_category ? sized_value{} : value);
}

template <class Sink>
Status code_scan(Sink& sink, const frame_header& frame, int predictor, row_input& rows, planes<uint16_t>& samples) {
    for (int32_t y = 0; y < frame.lines; ++y) {
        QM_TRY(fetch_samples(rows, frame, y, samples));
        std::array<const uint16_t*, max_components> row{};
        std::array<const uint16_t*, max_components> above{};
        for (int c = 0; c < frame.component_count; ++c) {
            row[c] = samples[c].row(y).data();
            // The plane has two rows that take turns, so y + 1 stands for the same row as y - 1.
            above[c] = samples[c].row(y + 1).data();
        }
        const auto prediction = [&](int c, int32_t x) -> int32_t {
            // The first sample is predicted at half the range, 128 for 8 bits, the rest of the
            // first row from the left, and the first sample of each later row from above. Only the
            // others use the chosen predictor.
            if (x == 0) return y == 0 ? first_prediction(frame.precision) : above[c][0];
            return y == 0 ? row[c][x - 1] : predicted(predictor, row[c][x - 1], above[c][x], above[c][x - 1]);
        };
        for (int32_t x = 0; x < frame.samples_per_line; ++x) {
            sink.code_unit([&](auto& out) {
                for (int c = 0; c < frame.component_count; ++c) {
                    // The cast takes the difference modulo 65536, so 65535 after a prediction of 0
                    // becomes -1.
                    code_difference(out, sink.table(dc_class, c), static_cast<int16_t>(row[c][x] - prediction(c, x)));
                }
            });
        }
        QM_TRY(sink.status());
    }
    return {};
}

}  // namespace

Status JPG_lossless_encode(const encoder_job& job) {
    row_input rows = QM_TRY(row_input::create(job.io, job.image, job.frame));
    planes<uint16_t> samples;
    QM_TRY(allocate_planes(samples, job.frame, 2));

    const int32_t wish = job.options.predictor;
    scan_header scan = full_scan(job.frame, [](int component) { return halves(component, 0); });
    // Wishes outside 1 to 7 become 5.
    scan.first = wish >= 1 && wish <= last_predictor ? static_cast<uint8_t>(wish) : fallback_predictor;
    scan.last = 0;

    // Run twice, once to count symbols and once to write them. Each run fetches the rows again
    // from 0, so nothing in samples needs to last between them.
    const auto pass = [&](auto& sink) { return code_scan(sink, job.frame, scan.first, rows, samples); };
    scan_writer writer(job, scan);
    job.layout.ac_tables = {};
    QM_TRY(writer.define_optimal_tables({dc_class}, pass));
    return writer.write(pass);
}

}  // namespace qm::jpeg
