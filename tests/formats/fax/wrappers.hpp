// Hand-made headers for the fax formats.
#pragma once

#include "codecs/ccitt/pages.hpp"
#include "support/formats.hpp"

namespace qm::test {

inline constexpr uint32_t raw_g3 = QM_SAVE_FORMAT(QM_FORMAT_G3, QM_COMPRESSION_G3);
inline constexpr uint32_t raw_g3_2d = QM_SAVE_FORMAT(QM_FORMAT_G3_2D, QM_COMPRESSION_G3_2D);
inline constexpr uint32_t raw_g4 = QM_SAVE_FORMAT(QM_FORMAT_G4, QM_COMPRESSION_G4);

// The header is 128 bytes: 13 before the first gap, 32 zeros, 2 for the height and 81 zeros.
inline byte_vector btr_file(int32_t width, int32_t height, int32_t coding, const byte_vector& data) {
    file_builder file;
    file.u8({0xBB}).u16({1}).u8({1}).u16({200, 100}).u8({1}).u16({width}).u8({coding, 0});
    return file.zeros(32).u16({height}).zeros(81).append(data);
}

// The width is stored in bytes, so it must be a multiple of 8: 1728 becomes 216. The header is 22
// bytes long.
inline byte_vector imt_file(int32_t width, int32_t height, int32_t coding, const byte_vector& data) {
    file_builder file;
    file.u8({0x27, 0x43, 0x31, 0}).u16({1}).u8({coding, 0}).u32({height, width / 8}).u16({200});
    return file.u8({0, 0, 1, 0}).append(data);
}

/// The data lies behind a gap.
inline byte_vector kfx_file(int32_t width, int32_t height, const byte_vector& data) {
    // The field 130 is the offset of the data: 96 bytes up to the end of its group, 32 zeros and
    // one 16-bit word. A change in length must change it too.
    file_builder file;
    file.text(".KF").zeros(9).u16({width / 8, height, 0, 0, 200, 100}).u8({0, 1}).zeros(62).u32({130, 0});
    return file.zeros(32).u16({0xFFFF}).append(data);
}

inline byte_vector lv_file(int32_t width, int32_t height, int32_t coding, int32_t order, const byte_vector& data) {
    return file_builder().u16({0xDCDC, 7, 8, height, width, 9}).u8({coding, order}).zeros(498).append(data);
}

inline byte_vector imr_file(int32_t width, int32_t height, const byte_vector& data) {
    // The 80 in the last group is again the offset of the data, and the fields add up to it.
    file_builder file;
    file.text("IRCIMAGE").zeros(20).text("CCITT-G4").zeros(8).u32({width, height, 0}).text("in").zeros(2);
    return file.u32({200, 100, 0, 80, -1}).append(data);
}

inline byte_vector ncr_file(int32_t width, int32_t height, int32_t coding, int32_t bits, const byte_vector& data) {
    // The second number, 94, is the length of this header; the length of the data stands at offset
    // 56.
    file_builder file;
    file.u32({0x000A6E6E, 94, 6702, 65537, 74}).u16({coding}).zeros(34).u32({std::ssize(data)});
    return file.u16({1, bits, width, width, height, height, 1, 1, 0, 1, 1, 0, 1, 200, 100, 2, 0}).append(data);
}

inline byte_vector cals_file(const std::vector<std::string>& records, const byte_vector& data) {
    std::string header;
    // A record must not exceed 128 characters, or the unsigned subtraction wraps. Sixteen records
    // fill the 2048 bytes, and the resize below would cut off more.
    for (const std::string& record : records) header += record + std::string(128 - record.size(), ' ');
    header.resize(2048, ' ');
    return file_builder().text(header).append(data);
}

}  // namespace qm::test
