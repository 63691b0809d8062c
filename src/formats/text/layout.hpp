// Text pages: the option block, the page that it describes, and the lines of a file as they fall on the pages. The
// drawing needs the window system's fonts; everything else is plain arithmetic.
#pragma once

#include <functional>

#include "core/arithmetic.hpp"
#include "formats/frame/filter.hpp"
#include "os/option_blocks.hpp"

namespace qm {

/// The option block with the readings that the reader and the import share.
struct TXT_options : TXT_option_block {
    bool is_formatted() const { return mode != 0; }
    /// The face asked for, or the default one.
    std::string face_name() const;
};
static_assert(sizeof(TXT_options) == sizeof(TXT_option_block));

/// The page in pixels: its size and the edges that the margins leave.
struct TXT_geometry {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    /// The margins themselves, each converted alone.
    int32_t left_margin = 0;
    int32_t right_margin = 0;
    int32_t top_margin = 0;
    int32_t bottom_margin = 0;
};

TXT_geometry TXT_geometry_of(const TXT_options& options);

/// The header and the 2 entries of a page, black on white.
page_info txt_page_describe(const TXT_options& options);

/// The size of the pieces in which a text file is read.
constexpr size_t TXT_chunk_size = 65534;

/// The bytes of the file, read from where the stream stands, as lines: `line(text)` returns false to stop. Carriage
/// returns are dropped. A last line without its end is passed when it is not empty.
/// - tabbed: a line feed or a NUL ends a line.
/// - formatted: a line feed ends a line, a NUL ends all text in memory and is ignored in a file, and every other
///   control byte but the tab is dropped.
/// A line longer than the line buffer keeps its first part: it would be cut off at the page's edge anyway.
Status TXT_lines_each(IO_descriptor& io, bool is_formatted, const std::function<bool(const_bytes text)>& line);

/// Where the lines go: one at y is followed by the next at y + pitch, which starts a new page at the top once it lies
/// below `last`.
struct TXT_flow {
    int32_t top = 0;
    int32_t last = 0;
    int32_t pitch = 0;
};

struct TXT_placed_line {
    const_bytes text;
    int32_t page = 1;
    int32_t y = 0;
};

struct TXT_flow_end {
    int32_t last_page = 0;  ///< that of the last line, 0 without lines
    int32_t next_page = 1;  ///< where another line would go
};

/// Lays out the lines of the file from where the stream stands; `place(line)` returns false to stop.
Result<TXT_flow_end> TXT_flow_each(IO_descriptor& io, bool is_formatted, const TXT_flow& flow,
                                   const std::function<bool(const TXT_placed_line&)>& place);

/// @name What only the window system can draw, at the start of the file
/// @{
Result<int32_t> TXT_page_count(filter_frame& frame, TXT_options options);
Status TXT_render(filter_frame& frame, TXT_options& options, const page_info& page);
/// The pixels that the widest line needs in the formatted layout, of whose lines the longest has `longest`
/// characters.
Result<int32_t> TXT_widest_line(IO_descriptor& io, const TXT_options& options, int32_t longest);
/// @}

}  // namespace qm
