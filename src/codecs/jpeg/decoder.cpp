#include "codecs/jpeg/decoder.hpp"

#include <bitset>

#include "codecs/jpeg/frame_store.hpp"
#include "codecs/jpeg/scan_decoder.hpp"
#include "core/settings.hpp"
#include "io/rows.hpp"
#include "quillmark/jpeg.h"

namespace qm::jpeg {
namespace {

Result<row_output> create_output(stream_input& input, const frame_header& frame, const color_model& model,
                                 const row_target& target) {
    if (!frame.has_valid_sampling()) return fail(QM_ERR_HEADER_INVALID);
    if (frame.component_count == 2 || frame.component_count > max_components) {
        return frame.mode == coding_mode::progressive ? fail(QM_ERR_JPEG_SCAN_COUNT, frame.component_count)
                                                      : fail(QM_ERR_JPEG_UNSUPPORTED);
    }
    if (frame.precision > max_precision) return fail(QM_ERR_FORMAT_BIT_COUNT, frame.precision);
    return row_output::create(input.io, frame, model, target);
}

/// The header of the next scan, or nothing at the end of the image.
Result<std::optional<scan_header>> next_scan(stream_input& input, JPG_state& state, data_end end = data_end::is_error) {
    while (true) {
        const uint16_t marker = QM_TRY(JPG_markers_read(input, state, end));
        if (marker == EOI) return std::nullopt;
        if (marker == SOS) return QM_TRY(read_scan_header(input, state));
        if (marker == DNL) skip_segment(input);
    }
}

/// The rows after the end of the data are decoded from zero bits and kept, as the Huffman codes give no sign of where
/// they end; the warning says which rows are sound. It tells of the scan that is cut short, not of the scans after it.
bool warn_if_cut_short(const scan_decoder& decoder, const row_target& target) {
    if (!decoder.is_cut_short()) return false;
    warn_end_of_data(std::min(decoder.rows_before_end(), target.row_count), target.row_count);
    return true;
}

template <class Store>
Status stream_rows(stream_input& input, const JPG_state& state, const scan_header& scan, bool finds_restarts,
                   Store& store, row_output& output, const row_target& target) {
    QM_TRY(check_scan(state, scan));
    QM_TRY(store.allocate(store_extent::mcu_row));
    store.begin_scan(state, scan);
    scan_decoder decoder(input.data, state, scan, finds_restarts);
    for (int32_t mcu_row = 0; mcu_row < output.mcu_rows(); ++mcu_row) {
        decoder.decode_row(store.units(), mcu_row);
        QM_TRY(store.deliver(mcu_row, output));
        store.advance();
    }
    warn_if_cut_short(decoder, target);
    return {};
}

/// Decodes `scan` and those after it, until `is_last` says so of one or the data end. Each scan of a progressive
/// frame refines the whole image, so one whose data end after a scan, before the next scan's header is whole, keeps
/// the scans it has; as it has no scan cut short, it has nothing to warn of either. The scans of the other processes
/// each code their own components, and the frame needs them all.
template <class Store>
Status store_scans(stream_input& input, JPG_state& state, std::optional<scan_header> scan, Store& store,
                   const row_target& target, auto is_last) {
    const data_end end = state.frame.mode == coding_mode::progressive ? data_end::ends_image : data_end::is_error;
    for (; scan; scan = QM_TRY(next_scan(input, state, end))) {
        QM_TRY(check_scan(state, *scan));
        store.begin_scan(state, *scan);
        scan_decoder decoder(input.data, state, *scan, false);
        for (int32_t mcu_row = 0; mcu_row < decoder.mcu_rows(); ++mcu_row) decoder.decode_row(store.units(), mcu_row);
        if (warn_if_cut_short(decoder, target) || is_last(*scan)) break;
    }
    return {};
}

template <class Store>
Status deliver_stored_rows(Store& store, row_output& output) {
    for (int32_t mcu_row = 0; mcu_row < output.mcu_rows(); ++mcu_row) QM_TRY(store.deliver(mcu_row, output));
    return {};
}

/// For the processes that code each component once.
template <class Store>
Status read_components(stream_input& input, JPG_state& state, const scan_header& first_scan, Store store,
                       const color_model& model, const row_target& target) {
    row_output output = QM_TRY(create_output(input, state.frame, model, target));
    if (first_scan.count == state.frame.component_count) {
        QM_TRY(stream_rows(input, state, first_scan, false, store, output, target));
    } else {
        std::bitset<max_components> decoded;
        const auto completes_frame = [&](const scan_header& scan) {
            for (const scan_component& member : scan.components()) decoded.set(member.component);
            return std::cmp_equal(decoded.count(), state.frame.component_count);
        };
        QM_TRY(store.allocate(store_extent::whole_frame));
        QM_TRY(store_scans(input, state, first_scan, store, target, completes_frame));
        QM_TRY(deliver_stored_rows(store, output));
    }
    input.data.skip(marker_size);  // EOI, as a rule
    return {};
}

}  // namespace

Status JPG_sequential_read(stream_input& input, JPG_state& state, const scan_header& first_scan,
                           const color_model& model, const row_target& target) {
    return read_components(input, state, first_scan, coefficient_store(state.frame, processor_extensions_enabled()),
                           model, target);
}

Status JPG_lossless_read(stream_input& input, JPG_state& state, const scan_header& first_scan, const color_model& model,
                         const row_target& target) {
    return read_components(input, state, first_scan, sample_store(state.frame), model, target);
}

Status JPG_progressive_read(stream_input& input, JPG_state& state, uint32_t scan_limit, const color_model& model,
                            const row_target& target, Status& scan_failure) {
    row_output output = QM_TRY(create_output(input, state.frame, model, target));
    coefficient_store store(state.frame, processor_extensions_enabled());
    QM_TRY(store.allocate(store_extent::whole_frame));

    uint32_t scan_count = 0;
    const auto reaches_limit = [&](const scan_header&) { return ++scan_count == scan_limit; };
    const auto first_scan = next_scan(input, state);
    scan_failure = first_scan.ok() ? store_scans(input, state, first_scan.value(), store, target, reaches_limit)
                                   : first_scan.status();
    return deliver_stored_rows(store, output);
}

Status JPG_bare_scan_read(stream_input& input, const JPG_state& state, const color_model& model,
                          const row_target& target) {
    row_output output = QM_TRY(create_output(input, state.frame, model, target));
    coefficient_store store(state.frame, false);
    return stream_rows(input, state, full_scan(state.frame, own_tables), true, store, output, target);
}

}  // namespace qm::jpeg
