// ITU-T T.81 Annex G. The image is transformed once, and each scan goes over the stored blocks twice: to count and to
// write.
#include "codecs/jpeg/encoder.hpp"

namespace qm::jpeg {
namespace {

// A run of 32767 has exponent 14. With 15 the symbol would be 0xF0, which means sixteen zeros.
constexpr uint32_t longest_band_run = 32767;

/// The correction bits that wait for the next symbol; 63 at most.
struct correction_bits {
    uint64_t bits = 0;
    int count = 0;

    void add(unsigned bit) {
        bits = bits << 1 | bit;
        ++count;
    }

    void flush(auto& out) {
        constexpr int most_at_once = 16;
        while (count > 0) {
            // The oldest bits go first: 20 of them are written as 16 and then 4.
            const int size = std::min(count, most_at_once);
            count -= size;
            out.bits(static_cast<uint32_t>(bits >> count) & ((1U << size) - 1), size);
        }
    }
};

/// Codes one band of one component's blocks.
template <class Sink>
class band_coder {
public:
    /// `waiting` has room for the correction bits of the longest end-of-band run, a block in each element.
    band_coder(Sink& sink, const scan_header& scan, std::span<correction_bits> waiting)
        : sink_(sink), table_(sink.table(ac_class, 0)), scan_(scan), waiting_(waiting) {}

    void code(const block& coefficients) {
        // Keeps the band's positions whose coefficients are not 0 after the point transform: with
        // a shift of 1, -2 counts and 1 does not.
        const position_set present =
            positions_reaching(coefficients, 1 << shift()) & positions(scan_.first, scan_.last);
        if (scan_.is_refinement()) {
            refine(coefficients, present);
        } else {
            code_first(coefficients, present);
        }
    }

    /// Writes the end-of-band run so far, if there is one.
    void flush_run() {
        if (run_length_ == 0) return;
        // A run of 5 has exponent 2: the symbol is 0x20, and the 2 bits after it hold 5 - 4 = 1.
        const int exponent = std::bit_width(run_length_) - 1;
        sink_.code_unit(
            [&](auto& out) { out.symbol(table_, halves(exponent, 0), {exponent, run_length_ - (1U << exponent)}); });
        // The correction bits of the blocks in the run follow its symbol, in block order.
        for (correction_bits& corrections : waiting_.first(waiting_count_)) {
            sink_.code_unit([&](auto& out) { corrections.flush(out); });
        }
        run_length_ = 0;
        waiting_count_ = 0;
    }

private:
    int shift() const { return scan_.point_transform(); }

    void extend_run(const correction_bits& corrections) {
        // A sink that only counts symbols needs no bits stored. As a flush comes after
        // longest_band_run blocks at the latest, the waiting bits stay within their room.
        if (Sink::keeps_bits && corrections.count > 0) waiting_[waiting_count_++] = corrections;
        if (++run_length_ == longest_band_run) flush_run();
    }

    void code_first(const block& coefficients, position_set present) {
        if (present != 0) {
            // The run covers earlier blocks, so it has to be written before this block's symbols.
            flush_run();
            sink_.code_unit([&](auto& out) { code_ac(out, table_, coefficients, present, scan_.first, shift()); });
        }
        // Unless the band's last position is coded, zeros remain at its end, or the whole band is
        // zero, and the block joins an end-of-band run.
        if (present >> scan_.last == 0) extend_run({});
    }

    /// G.1.2.3: coefficients that reach this bit for the first time get symbols, and the larger ones a bit each.
    void refine(const block& coefficients, position_set present) {
        // With a shift of 1, magnitudes 2 and 3 are new in this scan, while 5 was coded before and
        // adds the bit 5 >> 1 & 1 = 0.
        position_set fresh = present & ~positions_reaching(coefficients, 2 << shift());
        // Taken now, because the coding below uses up the fresh positions.
        const bool ends_with_symbol = fresh >> scan_.last != 0;
        if (fresh != 0) flush_run();
        correction_bits corrections;
        sink_.code_unit([&](auto& out) {
            int run = 0;
            for (int next = scan_.first; present != 0; present = without_first(present)) {
                const int k = first_of(present);
                // Counts only the zeros passed, not the coefficients known from before: from
                // position 1, with 3 known and 6 new, the run grows by 2 and by 2 again, to 4.
                run += k - std::exchange(next, k + 1);
                // Once no new coefficient is to come, the remaining zeros belong to the
                // end-of-band run and need no symbol.
                for (; fresh != 0 && run > longest_run; run -= longest_run + 1) {
                    out.symbol(table_, sixteen_zeros);
                    corrections.flush(out);
                }
                if ((fresh >> k & 1) == 0) {
                    corrections.add(std::abs(coefficients[k]) >> shift() & 1);
                    continue;
                }
                out.symbol(table_, halves(std::exchange(run, 0), 1), {1, coefficients[k] > 0 ? 1U : 0U});
                corrections.flush(out);
                fresh = without_first(fresh);
            }
        });
        // Correction bits after the last symbol have not been written yet and wait with the run.
        if (!ends_with_symbol) extend_run(corrections);
    }

    Sink& sink_;
    decltype(sink_.table(ac_class, 0)) table_;
    const scan_header& scan_;
    std::span<correction_bits> waiting_;
    size_t waiting_count_ = 0;
    uint32_t run_length_ = 0;
};

Status for_each_block(const scan_order& order, const planes<block>& blocks, const auto& sink, auto visit) {
    for (int32_t mcu_row = 0; mcu_row < order.mcu_rows(); ++mcu_row) {
        order.walk_row(
            blocks, mcu_row, [] {},
            [&](const mcu_place& place, const block* row, int32_t x) { visit(place.component, row[x]); });
        QM_TRY(sink.status());
    }
    return {};
}

Status write_dc_scan(const encoder_job& job, const planes<block>& blocks, const scan_header& scan) {
    const scan_order order(job.frame, scan);
    const auto pass = [&](auto& sink) {
        // Starts at zero in each pass, so that counting and writing see the same differences.
        std::array<int16_t, max_components> predictors{};
        return for_each_block(order, blocks, sink, [&](int component, const block& coefficients) {
            // An arithmetic shift, which rounds down: -3 with a shift of 1 gives -2, and the
            // refinement to shift 0 then adds the bit 1, as -2 * 2 + 1 = -3.
            const auto value = static_cast<int16_t>(coefficients[0] >> scan.point_transform());
            sink.code_unit([&](auto& out) {
                if (scan.is_refinement()) {
                    out.bits(value & 1, 1);
                } else {
                    code_dc(out, sink.table(dc_class, scan.count > 1 ? component : 0), value, predictors[component]);
                }
            });
        });
    };
    // A refinement has no symbols, but that of a lone component has always been given an empty table.
    scan_writer writer(job, scan);
    if (!scan.is_refinement() || scan.count == 1) QM_TRY(writer.define_optimal_tables({dc_class}, pass));
    return writer.write(pass);
}

Status write_ac_scan(const encoder_job& job, const planes<block>& blocks, const scan_header& scan) {
    const scan_order order(job.frame, scan);
    buffer<correction_bits> waiting;
    if (scan.is_refinement()) QM_TRY(waiting.resize(std::min<int64_t>(order.unit_count(), longest_band_run)));
    const auto pass = [&](auto& sink) -> Status {
        band_coder coder(sink, scan, waiting.span());
        QM_TRY(for_each_block(order, blocks, sink, [&](int, const block& coefficients) { coder.code(coefficients); }));
        // Blocks at the end of the scan may still be in an open run.
        coder.flush_run();
        return {};
    };
    scan_writer writer(job, scan);
    QM_TRY(writer.define_optimal_tables({ac_class}, pass));
    return writer.write(pass);
}

Status JPG_progressive_scan_encode(const encoder_job& job, const planes<block>& blocks, const JPG_scan_spec& spec) {
    constexpr int first_scan_high_bit = 7;
    scan_header scan = full_scan(job.frame, own_tables);
    scan.first = static_cast<uint8_t>(spec.first);
    scan.last = static_cast<uint8_t>(spec.last);
    // The high half is the bit reached before, or 0 in a first scan: a spec with high bit 0 and
    // low bit 0 gives 0x10, and one with 7 and 1 gives 0x01.
    scan.approximation = halves(spec.high_bit == first_scan_high_bit ? 0 : spec.high_bit + 1, spec.low_bit);
    if (spec.component == 0 && spec.first == 0 && is_interleavable(job.frame)) return write_dc_scan(job, blocks, scan);

    // Only DC scans may be interleaved, and only those of MCUs that are not too large.
    scan.count = 1;
    for (int c = 0; c < job.frame.component_count; ++c) {
        // Component numbers in a spec start at 1, and 0 asks for all, each in a scan of its own
        // here.
        if (spec.component != 0 && spec.component != c + 1) continue;
        scan.members[0] = {.component = c};
        QM_TRY(spec.first == 0 ? write_dc_scan(job, blocks, scan) : write_ac_scan(job, blocks, scan));
    }
    return {};
}

Status JPG_progressive_prepare(const encoder_job& job, planes<block>& blocks) {
    const written_quant_tables tables = QM_TRY(write_quant_tables(job));
    row_input rows = QM_TRY(row_input::create(job.io, job.image, job.frame));
    const color_conversion conversion = job.options.write_lab != 0 ? color_conversion::cielab : color_conversion::ycc;
    block_input input(rows, job.frame, tables, conversion, lab_offsets_of(job.options));
    QM_TRY(input.allocate());
    for (int32_t mcu_row = 0; mcu_row < job.frame.mcus().down; ++mcu_row) QM_TRY(input.fetch(mcu_row, blocks));
    return {};
}

}  // namespace

// Keeps the blocks of the whole image, as the scans of the script each go over them again.
// Preparing comes first: it writes the quantisation tables and fills the blocks.
Status JPG_progressive_encode(const encoder_job& job, std::span<const JPG_scan_spec> script) {
    planes<block> blocks;
    QM_TRY(allocate_planes(blocks, job.frame, job.frame.mcus().down));
    QM_TRY(JPG_progressive_prepare(job, blocks));
    for (const JPG_scan_spec& spec : script) QM_TRY(JPG_progressive_scan_encode(job, blocks, spec));
    return {};
}

}  // namespace qm::jpeg
