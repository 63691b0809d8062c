// The two text forms in which a PostScript program carries binary data.
#pragma once

#include "io/buffered.hpp"

namespace qm {

/// Upper-case digit pairs, a line end after every 60 digits; ">" ends the data.
class hex_encoder {
public:
    explicit hex_encoder(IO_descriptor& io) : out_(io, std::endian::native, QM_ERR_PIXELS_WRITE, line_buffer) {}

    Status add(const_bytes data);
    /// Counts the next line from here, without ending the present one.
    void restart_line() { line_ = 0; }
    Status finish();

private:
    static constexpr size_t line_buffer = 1024;

    buffered_writer out_;
    size_t line_ = 0;
};

/// Groups of four bytes as five digits of base 85, "z" for a group of zeros; "~>" ends the data. Groups run on across
/// the calls of add().
class ascii85_encoder {
public:
    explicit ascii85_encoder(IO_descriptor& io) : out_(io, std::endian::native, QM_ERR_PIXELS_WRITE, line_buffer) {}

    Status add(const_bytes data);
    void restart_line() { line_ = 0; }
    Status finish();

private:
    static constexpr size_t line_buffer = 1024;

    void write_group(uint32_t value, size_t digits);

    buffered_writer out_;
    size_t line_ = 0;
    uint8_t waiting_[4]{};
    size_t waiting_count_ = 0;
};

}  // namespace qm
