// The markers of ITU-T T.81 Table B.1, and the fixed parts of the application segments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm::jpeg {

enum marker : uint16_t {
    TEM = 0xFF01,
    SOF0 = 0xFFC0,
    SOF1 = 0xFFC1,
    SOF2 = 0xFFC2,
    SOF3 = 0xFFC3,
    DHT = 0xFFC4,
    JPG = 0xFFC8,
    DAC = 0xFFCC,
    SOF15 = 0xFFCF,
    RST0 = 0xFFD0,
    RST7 = 0xFFD7,
    SOI = 0xFFD8,
    EOI = 0xFFD9,
    SOS = 0xFFDA,
    DQT = 0xFFDB,
    DNL = 0xFFDC,
    DRI = 0xFFDD,
    APP0 = 0xFFE0,
    APP1 = 0xFFE1,
    APP14 = 0xFFEE,
    APP15 = 0xFFEF,
    COM = 0xFFFE,
};

inline constexpr size_t marker_size = sizeof(marker);
inline constexpr uint8_t marker_prefix = 0xFF;

/// Follows a data byte that would otherwise begin a marker.
inline constexpr uint8_t stuffed_zero = 0x00;

/// A segment's length counts its own two bytes.
inline constexpr int32_t length_field_size = 2;

constexpr bool is_restart(uint16_t word) { return word >= RST0 && word <= RST7; }

/// Whether a marker stands alone, with no segment after it.
constexpr bool stands_alone(uint16_t word) { return word == SOI || word == EOI || word == TEM || is_restart(word); }

/// Restart markers are numbered modulo this.
inline constexpr int restart_numbers = RST7 - RST0 + 1;

inline constexpr std::array<uint8_t, 5> jfif_identifier{'J', 'F', 'I', 'F', 0};

enum jfif_unit : uint8_t { jfif_no_unit = 0, jfif_per_inch = 1, jfif_per_centimeter = 2 };

}  // namespace qm::jpeg
