// What a decoder keeps of a frame between its scans and its rows: all of it, or one MCU row after another.
#pragma once

#include "codecs/jpeg/dct.hpp"
#include "codecs/jpeg/row_output.hpp"
#include "codecs/jpeg/scan_decoder.hpp"
#include "codecs/jpeg/state.hpp"

namespace qm::jpeg {

enum class store_extent { mcu_row, whole_frame };

class coefficient_store {
public:
    coefficient_store(const frame_header& frame, bool uses_processor_extension)
        : frame_(frame), uses_processor_extension_(uses_processor_extension) {}

    Status allocate(store_extent extent);

    /// Takes the quantisation tables that the scan's components have now, as later segments may redefine them.
    void begin_scan(const JPG_state& state, const scan_header& scan);

    coefficient_planes& units() { return units_; }

    /// A store of one MCU row is then ready for the next, with all its blocks zero.
    Status deliver(int32_t mcu_row, row_output& output);

    /// As sample_store::advance(), for the decoder that takes either: deliver() has done what is needed.
    void advance() {}

private:
    template <class Sample>
    Status deliver(int32_t mcu_row, planes<Sample>& samples, auto transform, row_output& output);

    const frame_header& frame_;
    bool uses_processor_extension_;
    store_extent extent_ = store_extent::whole_frame;
    coefficient_planes units_;
    std::array<dequant_table, max_components> tables_{};
    planes<uint8_t> samples_8_;
    planes<uint16_t> samples_12_;
};

/// The same for a lossless frame.
class sample_store {
public:
    explicit sample_store(const frame_header& frame) : frame_(frame) {}

    Status allocate(store_extent extent);
    void begin_scan(const JPG_state&, const scan_header&) {}
    planes<uint16_t>& units() { return samples_; }
    Status deliver(int32_t mcu_row, row_output& output) { return output.deliver(samples_, mcu_row); }
    void advance();

private:
    const frame_header& frame_;
    planes<uint16_t> samples_;
};

}  // namespace qm::jpeg
