// What a format says about itself, as a table.
#pragma once

#include <array>
#include <initializer_list>
#include <string_view>

#include "core/bytes.hpp"
#include "core/status.hpp"
#include "image/header.hpp"
#include "quillmark/formats.h"

namespace qm {

/// QM_COMPRESSION_ codes, each at most once.
class compression_list {
public:
    constexpr compression_list() = default;
    constexpr compression_list(std::initializer_list<int32_t> codes) { add(codes); }

    constexpr void add(std::initializer_list<int32_t> codes) {
        for (const int32_t code : codes) codes_.at(count_++) = code;
    }

    constexpr std::span<const int32_t> codes() const { return std::span(codes_).first(count_); }

private:
    std::array<int32_t, QM_COMPRESSION_PROGRESSIVE_JPEG + 1> codes_{};
    size_t count_ = 0;
};

inline constexpr uint32_t loadable = QM_CAN_DETECT | QM_CAN_LOAD;
inline constexpr uint32_t loadable_and_savable = loadable | QM_CAN_SAVE;

struct format_description {
    std::string_view short_name;
    std::string_view long_name;
    std::string_view pattern;
    uint32_t capabilities = loadable;

    /// What the writer accepts for some image, and for a given one. Without the function it is the same for all.
    compression_list compressions;
    compression_list (*compressions_for)(const bitmap_header&) = nullptr;
};

/// A `compressions_for` of a format with one compression, which takes these depths.
template <int32_t Compression, int32_t... Depths>
compression_list only_at_depths(const bitmap_header& header) {
    return ((header.bits == Depths) || ...) ? compression_list{Compression} : compression_list{};
}

/// A `compressions_for` of a format whose writer takes only these depths, but then all of its compressions.
template <const compression_list& Compressions, int32_t... Depths>
compression_list all_at_depths(const bitmap_header& header) {
    return ((header.bits == Depths) || ...) ? Compressions : compression_list{};
}

/// Writes as much of a QM_QUERY_ item as fits. With a null answer, or without a header for an item that needs one, it
/// does nothing.
Status answer_query(const format_description& format, int32_t item, const bitmap_header* header, bytes answer);

}  // namespace qm
