#pragma once

#include <array>

#include "core/bytes.hpp"
#include "io/buffered.hpp"

namespace qm::ccitt {

/// Where coded data comes from.
class byte_source {
public:
    /// The next bytes, or none at the end. They last until the next call.
    virtual const_bytes next() = 0;

protected:
    ~byte_source() = default;
};

/// All that a reader has left.
class stream_source final : public byte_source {
public:
    explicit stream_source(buffered_reader& input) : input_(input) {}

    const_bytes next() override { return input_.take(input_.window().size()); }

private:
    buffered_reader& input_;
};

/// The bytes of another source with the first bit on top. Any fill order but QM_FILL_HIGH_BIT_FIRST is reversed.
class ordered_source final : public byte_source {
public:
    ordered_source(byte_source& stored, int32_t fill_order) : stored_(stored), fill_order_(fill_order) {}

    const_bytes next() override;

private:
    byte_source& stored_;
    int32_t fill_order_;
    const_bytes waiting_;
    std::array<uint8_t, 2048> reversed_;
};

}  // namespace qm::ccitt
