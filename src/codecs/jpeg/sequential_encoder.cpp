/*
 * Codes an image as one or more sequential scans, fetching one MCU row of the frame at a time and
 * passing its symbols to a sink. JPG_baseline_encode obtains the quantization tables first,
 * because the block input needs them, then plans the scans and runs code_scan on each. With
 * optimized tables, the same pass serves to define the tables and then to write the data, so every
 * pass fetches the image again from its first row.
 */
#include "codecs/jpeg/encoder.hpp"
#include "codecs/jpeg/kernels.hpp"
#include "core/settings.hpp"

namespace qm::jpeg {
namespace {

color_conversion conversion_for(const encoder_job& job) {
    if (job.options.write_lab != 0) return color_conversion::cielab;
    const bool may_be_coarse = job.image.header.bits == 24 && processor_extensions_enabled();
    return may_be_coarse ? color_conversion::ycc_mmx : color_conversion::ycc;
}

// Component 0 gets table number 0, and all later ones share number 1.
uint8_t standard_tables(int component) { return own_tables(std::min(component, written_table_count - 1)); }

/// Fetches and codes the whole image. `blocks` holds one MCU row of the frame, which is as many block rows of a lone
/// component as its vertical factor.
template <class Sink>
Status code_scan(Sink& sink, const frame_header& frame, const scan_header& scan, block_input& input,
                 planes<block>& blocks) {
    // Starting from zero in every pass makes the differences counted for the tables the same as
    // those written.
    dc_predictors predictors{};
    const scan_order order(frame, scan);
    // In a lone scan an MCU is a single block, so a component with vertical factor 2 has two MCU
    // rows in each fetch.
    const int32_t rows_per_fetch = scan.count > 1 ? 1 : frame.factors(scan.members[0].component).down;
    for (int32_t fetched = 0; fetched < frame.mcus().down; ++fetched) {
        QM_TRY(input.fetch(fetched, blocks));
        const pixels_ahead ahead = input.pixels_of(fetched + 1, order.mcus_per_row());
        // A lone component may run out of block rows within the last fetch. With 2 fetches, factor
        // 2 and 3 rows, the second fetch codes row 2 only.
        const int32_t end = std::min(order.mcu_rows(), (fetched + 1) * rows_per_fetch);
        for (int32_t mcu_row = fetched * rows_per_fetch; mcu_row < end; ++mcu_row) {
            if constexpr (Sink::keeps_bits) {
                fastest_kernels().write_mcu_row(sink, order, scan, blocks, mcu_row, predictors, ahead);
            } else {
                code_mcu_row<nonzero_positions>(sink, order, scan, blocks, mcu_row, predictors, ahead);
            }
        }
        // Checked once per fetch, so a failed write ends the scan without fetching the remaining
        // rows.
        QM_TRY(sink.status());
    }
    return {};
}

/// All the components in one scan, or in one each when their MCU is too large for that.
struct scan_plan {
    std::array<scan_header, max_components> scans{};
    int count = 0;

    scan_plan(const frame_header& frame, const scan_header& whole) {
        if (is_interleavable(frame)) {
            scans[count++] = whole;
            return;
        }
        for (const scan_component& member : whole.components()) {
            // The copy keeps the coefficient range and approximation of the whole scan; only the
            // member list shrinks to one, with its table choice intact.
            scan_header& lone = scans[count++] = whole;
            lone.count = 1;
            lone.members[0] = member;
        }
    }

    std::span<const scan_header> all() const { return std::span(scans).first(count); }
};

// Defines just the numbers that standard_tables can give out: one component needs number 0 alone,
// while three need 0 and 1, which makes four tables.
Status define_standard_tables(scan_writer& writer, int component_count) {
    for (int number = 0; number < std::min(component_count, written_table_count); ++number) {
        for (const table_class kind : {dc_class, ac_class}) {
            QM_TRY(writer.define_table(kind, number, standard_huffman_spec(kind, number)));
        }
    }
    return {};
}

}  // namespace

void jpg_mcu_row_write(JPG_bit_writer& writer, const scan_order& order, const scan_header& scan,
                       const planes<block>& blocks, int32_t mcu_row, dc_predictors& predictors,
                       const pixels_ahead& ahead) {
    code_mcu_row<nonzero_positions>(writer, order, scan, blocks, mcu_row, predictors, ahead);
}

Status JPG_baseline_encode(const encoder_job& job) {
    const written_quant_tables tables = QM_TRY(write_quant_tables(job));
    row_input rows = QM_TRY(row_input::create(job.io, job.image, job.frame));
    block_input input(rows, job.frame, tables, conversion_for(job), lab_offsets_of(job.options));
    planes<block> blocks;
    QM_TRY(input.allocate());
    QM_TRY(allocate_planes(blocks, job.frame, 1));

    // The standard tables lack the symbols that 12-bit samples need.
    const bool optimizes = job.options.optimize != 0 || job.frame.precision == extended_precision;
    const scan_header whole = full_scan(job.frame, optimizes ? own_tables : standard_tables);
    scan_writer writer(job, whole);
    if (!optimizes) QM_TRY(define_standard_tables(writer, whole.count));
    const scan_plan plan(job.frame, whole);
    for (const scan_header& scan : plan.all()) {
        const auto pass = [&](auto& sink) { return code_scan(sink, job.frame, scan, input, blocks); };
        writer.begin(scan);
        // Optimal tables belong to one scan and must be defined before its data are written; the
        // standard ones, defined once above, serve all scans.
        if (optimizes) QM_TRY(writer.define_optimal_tables({dc_class, ac_class}, pass));
        QM_TRY(writer.write(pass));
    }
    return {};
}

}  // namespace qm::jpeg
