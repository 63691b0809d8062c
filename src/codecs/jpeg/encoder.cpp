/*
 * Writes the tables and scan headers that the encoders share, and notes in the job's layout where
 * the tables and the scan data lie. Symbol counts become tables in define_tables; define_table
 * writes each one and keeps its codes for coding the scan's data.
 */
#include "codecs/jpeg/encoder.hpp"

namespace qm::jpeg {

bool is_interleavable(const frame_header& frame) {
    constexpr int max_interleaved_blocks = 10;
    // Factors of 2x2, 1x1 and 1x1 make 4 + 1 + 1 = 6 blocks, which fit; three components of 2x2
    // make 12, which do not.
    int blocks = 0;
    for (int c = 0; c < frame.component_count; ++c) blocks += frame.factors(c).across * frame.factors(c).down;
    return blocks <= max_interleaved_blocks;
}

Result<written_quant_tables> write_quant_tables(const encoder_job& job) {
    const written_quant_tables tables = QM_TRY(write_quant_tables(job.io, job.options.quality));
    // Three entries are filled whatever the component count; the loop then sets those of the
    // frame's components by the table each names.
    job.layout.quant_tables = {tables[0].position, tables[1].position, tables[1].position};
    for (int c = 0; c < job.frame.component_count; ++c) {
        job.layout.quant_tables[c] = tables[job.frame.components[c].quant_table].position;
    }
    return tables;
}

Status scan_writer::define_table(table_class kind, int number, const huffman_spec& spec) {
    const uint32_t position = QM_TRY(write_huffman_table(job_.io, kind, number, spec));
    codes_[kind][number] = JPG_huff_codes_from_spec(spec);
    // Components may share a table number, so each one that uses it gets this position.
    for (const scan_component& member : scan_->components()) {
        if (member.table(kind) != number) continue;
        (kind == dc_class ? job_.layout.dc_tables : job_.layout.ac_tables)[member.component] = position;
    }
    return {};
}

Status scan_writer::define_tables(std::initializer_list<table_class> kinds, symbol_counter& counter) {
    for (const scan_component& member : scan_->components()) {
        for (const table_class kind : kinds) {
            const int number = member.table(kind);
            QM_TRY(define_table(kind, number, JPG_huff_table_optimize(counter.table(kind, number))));
        }
    }
    return {};
}

Status scan_writer::write_header() {
    QM_TRY(write_scan_header(job_.io, job_.frame, *scan_));
    job_.layout.scan_start = IO_tell(job_.io);
    return {};
}

}  // namespace qm::jpeg
