// The clipboard as other applications see it: plain Win32 calls that put blocks there and read them back.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

#include "support/images.hpp"

namespace qm::test {

/// Empties the clipboard and puts these blocks there, each under its format.
inline void clipboard_put(const std::vector<std::pair<UINT, byte_vector>>& blocks) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [format, data] : blocks) {
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, data.size());
        std::memcpy(GlobalLock(handle), data.data(), data.size());
        GlobalUnlock(handle);
        EXPECT_TRUE(SetClipboardData(format, handle));
    }
    CloseClipboard();
}

inline void clipboard_clear() { clipboard_put({}); }

/// Empty when the clipboard lacks the format.
inline byte_vector clipboard_get(UINT format) {
    byte_vector data;
    if (!OpenClipboard(nullptr)) return data;
    if (HANDLE handle = GetClipboardData(format)) {
        const auto* start = static_cast<const uint8_t*>(GlobalLock(handle));
        data.assign(start, start + GlobalSize(handle));
        GlobalUnlock(handle);
    }
    CloseClipboard();
    return data;
}

inline UINT format_named(const char* name) { return RegisterClipboardFormatA(name); }

/// A device-independent bitmap: the header, what follows it (palette or masks) and the rows as stored.
struct DIB_picture {
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER)};
    std::vector<uint32_t> colors;
    byte_vector rows;

    DIB_picture(int32_t width, int32_t height, int32_t bits, DWORD compression = BI_RGB) {
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bits);
        header.biCompression = compression;
        rows.resize(static_cast<size_t>(stride()) * std::abs(height));
    }

    int32_t stride() const { return (header.biWidth * header.biBitCount + 31) / 32 * 4; }

    /// Row y from the top, whichever way the rows are stored.
    uint8_t* row(int32_t y) {
        const int32_t rows_count = std::abs(header.biHeight);
        return rows.data() + static_cast<size_t>(stride()) * (header.biHeight < 0 ? y : rows_count - 1 - y);
    }

    byte_vector bytes() const {
        byte_vector data(sizeof header + colors.size() * 4);
        std::memcpy(data.data(), &header, sizeof header);
        std::memcpy(data.data() + sizeof header, colors.data(), colors.size() * 4);
        data.insert(data.end(), rows.begin(), rows.end());
        return data;
    }
};

/// What a device-independent bitmap of 1 to 24 bits without masks holds, read as pixels_of() reads an image.
inline pixel_grid grid_of_DIB(const byte_vector& data) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, data.data(), sizeof header);
    pixel_grid grid{header.biWidth, std::abs(header.biHeight), header.biBitCount, {}, {}};
    const size_t colors = header.biBitCount <= 8 ? size_t{1} << header.biBitCount : 0;
    for (size_t i = 0; i < colors; ++i) {
        grid.palette.push_back(data[sizeof header + 4 * i + 2] << 16 | data[sizeof header + 4 * i + 1] << 8 |
                               data[sizeof header + 4 * i]);
    }
    const size_t stride = (static_cast<size_t>(grid.width) * grid.bits + 31) / 32 * 4;
    const uint8_t* rows = data.data() + sizeof header + 4 * colors;
    for (int32_t y = 0; y < grid.height; ++y) {
        const uint8_t* row = rows + stride * (header.biHeight < 0 ? y : grid.height - 1 - y);
        for (int32_t x = 0; x < grid.width; ++x) {
            switch (grid.bits) {
                case 1: grid.values.push_back(row[x / 8] >> (7 - x % 8) & 1); break;
                case 4: grid.values.push_back(row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF); break;
                case 8: grid.values.push_back(row[x]); break;
                default: grid.values.push_back(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]); break;
            }
        }
    }
    return grid;
}

/// A rectangle of a grid.
inline pixel_grid part_of(const pixel_grid& whole, int32_t left, int32_t top, int32_t width, int32_t height) {
    pixel_grid part{width, height, whole.bits, {}, whole.palette};
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) part.values.push_back(whole.at(x, y));
    }
    return part;
}

}  // namespace qm::test
