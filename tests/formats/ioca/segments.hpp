// Hand-made IOCA segments and MO:DCA documents.
#pragma once

#include "support/formats.hpp"

namespace qm::test {

/// Up to the image data, at 240 by 120 per inch.
inline file_builder segment_start(int32_t width, int32_t height, const byte_vector& encoding, int32_t bits = 1) {
    file_builder start(QM_BIG_ENDIAN);
    start.u8({0x70, 0, 0x91, 1, 0xFF, 0x94, 9, 0}).u16({2400, 1200, width, height}).u8({0x96, 1, bits});
    if (!encoding.empty()) start.u8({0x95, std::ssize(encoding)}).append(encoding);
    return start;
}

/// The data is cut into pieces with other fields before them.
inline byte_vector segment(file_builder start, const byte_vector& data, size_t piece = 5) {
    for (size_t done = 0; done < data.size(); done += piece) {
        const byte_vector part = slice(data, done, piece);
        start.u8({0xFE, 0x9F, 0, 2, 0x94, 0xFE}).u16({0xFE92, std::ssize(part)}).append(part);
    }
    return start.u8({0x93, 0, 0x71, 0});
}

inline byte_vector structured_field(uint32_t id, const byte_vector& data = {}) {
    return file_builder(QM_BIG_ENDIAN).u16({std::ssize(data) + 8}).u32({id << 8}).u16({0}).append(data);
}

/// Each segment is cut into structured fields with this much data.
inline byte_vector document(const std::vector<byte_vector>& segments, size_t piece) {
    file_builder file;
    file.append(structured_field(0xD3A8A8, bytes_of("REPORT01")));
    for (const byte_vector& each : segments) {
        file.append(structured_field(0xD3A8FB));
        for (size_t done = 0; done < each.size(); done += piece) {
            file.append(structured_field(0xD3EEFB, slice(each, done, piece)));
        }
        file.append(structured_field(0xD3A9FB));
    }
    return file.append(structured_field(0xD3A9A8, bytes_of("REPORT01")));
}

}  // namespace qm::test
