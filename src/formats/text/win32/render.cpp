// Measuring and drawing text pages with the graphics device interface, into a monochrome bitmap whose scan lines are
// then delivered.
#include "display/win32/gdi.hpp"
#include "formats/text/layout.hpp"

namespace qm {
namespace {

constexpr int32_t largest_fitted_size = 2000;  // points; fitting stops here even if the widest line is still narrower
// The fitting loop measures the widest line by at most this many of its bytes.
constexpr size_t widest_line_capacity = 1023;

// In the height, a negative value means the character height and a positive one the cell height,
// as CreateFont reads it. A 0 leaves the height or width to the system.
struct font_request {
    int32_t height = 0;
    int32_t width = 0;
    BYTE precision = OUT_DEFAULT_PRECIS;
};

gdi_object<HFONT> font_create(const TXT_options& options, const font_request& request, bool is_bold) {
    const std::string face = options.face_name();
    return gdi_object<HFONT>(CreateFontA(request.height, request.width, 0, 0, is_bold ? FW_BOLD : FW_NORMAL,
                                         options.italic & 0xFF, 0, 0, DEFAULT_CHARSET, request.precision, 0, 0, 0,
                                         face.c_str()));
}

// Without a tab stop no array is used, and the system's default tab stops apply.
int32_t tabbed_width(HDC context, const_bytes text, int32_t tab_stop) {
    INT stops[] = {tab_stop};
    const DWORD extent = GetTabbedTextExtentA(context, reinterpret_cast<const char*>(text.data()),
                                              static_cast<int>(text.size()), tab_stop > 0 ? 1 : 0, stops);
    return LOWORD(extent);
}

/// A context with a font selected, the tab stop in pixels and the distance from one line to the next.
class text_context {
public:
    Status create() {
        context_.reset(CreateCompatibleDC(nullptr));
        if (!context_) return fail(QM_ERR_DDB_CREATE);
        return {};
    }

    Status font_set(gdi_object<HFONT> font, uint32_t tab_size, bool is_formatted) {
        if (!font) return fail(QM_ERR_DDB_CREATE);
        SelectObject(context_.get(), font.get());
        // The assignment deletes the font held before, so the new one has to be selected first: a
        // font must not be deleted while a context uses it.
        font_ = std::move(font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(context_.get(), &metrics);
        // An average character width of 8 and a tab size of 4 put the stops 32 pixels apart.
        tab_stop = saturated<int32_t>(int64_t{metrics.tmAveCharWidth} * tab_size);
        if (is_formatted) {
            pitch = HIWORD(GetTabbedTextExtentA(context_.get(), "a", 1, 0, nullptr));
        } else {
            SIZE size{};
            GetTextExtentPoint32A(context_.get(), "C", 1, &size);
            pitch = size.cy;
        }
        return {};
    }

    HDC get() const { return context_.get(); }

    ~text_context() {
        // `font_` is declared last and so destroyed first, while the context still exists.
        // Selecting a stock font releases it beforehand.
        if (context_) SelectObject(context_.get(), GetStockObject(SYSTEM_FONT));
    }

    // Both are 0 until `font_set` has succeeded, and they change with each new font.
    int32_t tab_stop = 0;
    int32_t pitch = 0;

private:
    owned_context context_;
    gdi_object<HFONT> font_;
};

/// The font of the tabbed layout. A point size below 0 is fitted, so that the widest line is just narrower than the
/// space between the margins, and written back.
Status tabbed_font_set(filter_frame& frame, text_context& text, TXT_options& options) {
    const TXT_geometry page = TXT_geometry_of(options);
    // The first setting above 0 decides: the point size, then the lines on a page, then the
    // characters in a line.
    const auto font_at = [&](int32_t points) {
        font_request request;
        if (points > 0) {
            // 12 points at 300 dpi give -(12 * 300 / 72) = -50.
            request.height = -MulDiv(points, static_cast<int>(options.y_dpi), 72);
        } else if (options.lines_per_page > 0) {
            request = {.height = saturated<int32_t>((int64_t{page.bottom} - page.top) / options.lines_per_page),
                       .precision = OUT_TT_ONLY_PRECIS};
        } else if (options.characters_per_line > 0) {
            // 2400 pixels for 80 characters give a width of 30 and a height of 30 * 7 / 4 = 52.
            const int64_t width = (int64_t{page.right} - page.left) / options.characters_per_line;
            request = {.height = saturated<int32_t>(width * 7 / 4),
                       .width = saturated<int32_t>(width),
                       .precision = OUT_TT_ONLY_PRECIS};
        } else {
            request.precision = OUT_TT_ONLY_PRECIS;
        }
        // Bold must be above 0 as a signed number here, while the formatted layout takes any value
        // but 0.
        return text.font_set(font_create(options, request, static_cast<int32_t>(options.bold) > 0), options.tab_size,
                             false);
    };
    // A size of 0 is not fitted: it leaves the choice to the lines or the characters.
    if (options.point_size >= 0) return font_at(options.point_size);

    int32_t points = 1;
    // The lines are compared at one point, and just the widest of them is measured again at larger
    // sizes.
    QM_TRY(font_at(points));
    const int32_t start = frame.tell();
    std::string widest;
    int32_t widest_width = -1;
    QM_TRY(TXT_lines_each(frame.io, false, [&](const_bytes line) {
        const int32_t width = tabbed_width(text.get(), line, text.tab_stop);
        if (width > widest_width) {
            widest_width = width;
            const const_bytes kept = line.first(std::min(line.size(), widest_line_capacity));
            // Copied, because the line's bytes are overwritten by the next one.
            widest.assign(kept.begin(), kept.end());
        }
        return true;
    }));
    // Measuring has read the text to its end; the stream goes back to where the caller had it.
    frame.seek(start);

    const int64_t available = std::max<int64_t>(int64_t{page.width} - page.left_margin - page.right_margin, 0);
    const auto widest_bytes = const_bytes(reinterpret_cast<const uint8_t*>(widest.data()), widest.size());
    for (;;) {
        const int32_t width = tabbed_width(text.get(), widest_bytes, text.tab_stop);
        // If 11 points give 480 pixels and 12 give 510 of 500 available, the loop ends at 12 and
        // steps back to 11. A width of 0, as in text without lines, would not grow, so it ends the
        // loop at once.
        if (width >= available || width == 0 || points >= largest_fitted_size) {
            // The font is made again, since the context must be left with the size that is
            // reported.
            if (width >= available && points > 1) QM_TRY(font_at(--points));
            break;
        }
        QM_TRY(font_at(++points));
    }
    options.point_size = points;
    return {};
}

/// The font of the formatted layout, whose cell height is the point size, or fitted to the lines or the characters.
Status formatted_font_set(text_context& text, const TXT_options& options, uint32_t characters_per_line) {
    const TXT_geometry page = TXT_geometry_of(options);
    font_request request{.height = options.point_size, .precision = OUT_TT_PRECIS};
    if (options.point_size < 0) {
        // With 0 parts the result is 0, which leaves that dimension to the system.
        const auto share = [](int64_t room, uint32_t parts) { return parts ? saturated<int32_t>(room / parts) : 0; };
        request.height = share(int64_t{page.height} - page.top_margin - page.bottom_margin, options.lines_per_page);
        request.width = share(int64_t{page.width} - page.left_margin - page.right_margin, characters_per_line);
    }
    return text.font_set(font_create(options, request, options.bold != 0), options.tab_size, true);
}

// Needs the pitch, so the font must be set first. With a height of 1000, a bottom margin of 100
// and a pitch of 20, the last line may start at 880 in tabbed text but at 879 in formatted text.
TXT_flow flow_of(const TXT_options& options, const text_context& text) {
    const TXT_geometry page = TXT_geometry_of(options);
    if (!options.is_formatted()) return {page.top, saturated<int32_t>(int64_t{page.bottom} - text.pitch), text.pitch};
    const int64_t limit = int64_t{page.height} - text.pitch - page.bottom_margin;
    return {page.top, saturated<int32_t>(limit - 1), text.pitch};
}

// Fitting reads the file from where the stream stands and changes `options.point_size`, so the
// stream must be at the start of the text.
Status font_set(filter_frame& frame, text_context& text, TXT_options& options) {
    QM_TRY(text.create());
    if (options.is_formatted()) return formatted_font_set(text, options, options.characters_per_line);
    return tabbed_font_set(frame, text, options);
}

/// Formatted text has as many pages as its lines are drawn on; tabbed text also counts the page that a last full page
/// leads to.
int32_t pages_of(const TXT_options& options, const TXT_flow_end& end) {
    // Text without lines has no page when formatted, and one page when tabbed.
    return options.is_formatted() ? end.last_page : end.next_page;
}

/// The bitmap is read from its bottom scan line up, as 1-bit rows with white as 1.
Status rows_deliver(IO_descriptor& io, HDC context, HBITMAP bitmap, const bitmap_header& header) {
    // GetDIBits also writes the color table behind the header, so the two entries need room here.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } format{};
    format.header = {.biSize = sizeof(BITMAPINFOHEADER),
                     .biWidth = header.width,
                     .biHeight = header.height,
                     .biPlanes = 1,
                     .biBitCount = 1,
                     .biCompression = BI_RGB};
    auto row = QM_TRY(buffer<uint8_t>::create(static_cast<int64_t>(row_size(header))));
    for (int32_t index = 0; index < header.height; ++index) {
        // A row that GetDIBits does not fill is delivered white.
        std::ranges::fill(row, 0xFF);
        GetDIBits(context, bitmap, static_cast<UINT>(index), 1, row.data(), reinterpret_cast<BITMAPINFO*>(&format),
                  DIB_RGB_COLORS);
        // A positive height in `format` numbers the scan lines from the bottom, so index 0 is the
        // last row of the page.
        QM_TRY(IO_raster_set(io, header.height - 1 - index, row.span()));
    }
    return {};
}

}  // namespace

// The options come by value, so a fitted point size does not reach the caller.
Result<int32_t> TXT_page_count(filter_frame& frame, TXT_options options) {
    text_context text;
    QM_TRY(font_set(frame, text, options));
    frame.seek(0);
    const TXT_flow_end end = QM_TRY(TXT_flow_each(frame.io, options.is_formatted(), flow_of(options, text),
                                                  [](const TXT_placed_line&) { return true; }));
    return pages_of(options, end);
}

Status TXT_render(filter_frame& frame, TXT_options& options, const page_info& page) {
    // Page 0 and negative pages mean the first page.
    const int32_t wanted = std::max(frame.page, 1);
    text_context text;
    frame.seek(0);
    QM_TRY(font_set(frame, text, options));
    const TXT_flow flow = flow_of(options, text);
    const bool is_formatted = options.is_formatted();
    // Formatted text is laid out once in advance, so that a page it does not have fails before the
    // image is created. Tabbed text is not checked: a page beyond its end comes out white.
    if (is_formatted) {
        frame.seek(0);
        const TXT_flow_end end =
            QM_TRY(TXT_flow_each(frame.io, true, flow, [](const TXT_placed_line&) { return true; }));
        if (pages_of(options, end) < wanted) return fail(QM_ERR_PAGE_MISSING, pages_of(options, end), wanted);
    }

    const bitmap_header& header = page.header;
    QM_TRY(IO_DIB_create(frame.io, header, page.colors()));
    const gdi_object<HBITMAP> bitmap(CreateBitmap(header.width, header.height, 1, 1, nullptr));
    if (!bitmap) return fail(QM_ERR_DDB_CREATE, header.width, header.height);
    {
        // The selection must end with this block, because GetDIBits needs a bitmap that is not
        // selected into a context.
        const selected_object selection(text.get(), bitmap.get());
        if (!selection.is_selected()) return fail(QM_ERR_DDB_CREATE, header.width, header.height);
        const RECT whole{0, 0, header.width, header.height};
        FillRect(text.get(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const TXT_geometry edges = TXT_geometry_of(options);
        const gdi_object<HRGN> clip(CreateRectRgn(edges.left, edges.top, edges.right, edges.bottom));
        // SelectClipRgn works with a copy of the region. Formatted lines are clipped by their own
        // box in DrawTextA instead.
        if (!is_formatted) SelectClipRgn(text.get(), clip.get());
        SetBkMode(text.get(), TRANSPARENT);
        SetTextColor(text.get(), RGB(0, 0, 0));
        const int32_t right = saturated<int32_t>(int64_t{header.width} - edges.right_margin);
        // Ampersands are drawn as they stand, not taken as the mark of an underlined letter.
        const UINT format = ((options.tab_size & 0xFF) << 8) | DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | DT_NOPREFIX;
        // Measuring or counting may have moved the stream, and lines must be counted from the
        // first to find their pages.
        frame.seek(0);
        QM_TRY(TXT_flow_each(frame.io, is_formatted, flow, [&](const TXT_placed_line& line) {
            if (line.page > wanted) return false;
            // Lines of earlier pages are passed over but still have to run through the flow, which
            // counts the pages.
            if (line.page < wanted || line.text.empty()) return true;
            const auto* characters = reinterpret_cast<const char*>(line.text.data());
            const int count = static_cast<int>(line.text.size());
            // DrawTextA takes the tab size in characters from bits 8 to 15 of the format;
            // TabbedTextOutA takes the stop in pixels, counted from the left margin.
            if (is_formatted) {
                RECT box{edges.left, line.y, right, saturated<int32_t>(int64_t{line.y} + text.pitch)};
                DrawTextA(text.get(), characters, count, &box, format);
            } else {
                INT stops[] = {text.tab_stop};
                TabbedTextOutA(text.get(), edges.left, line.y, characters, count, text.tab_stop > 0 ? 1 : 0, stops,
                               edges.left);
            }
            return true;
        }));
        SelectClipRgn(text.get(), nullptr);
        // GDI may hold drawing calls back in a batch; they have to be carried out before the
        // bitmap is read.
        GdiFlush();
    }
    return rows_deliver(frame.io, text.get(), bitmap.get(), header);
}

Result<int32_t> TXT_widest_line(IO_descriptor& io, const TXT_options& options, int32_t longest) {
    text_context text;
    QM_TRY(text.create());
    // A negative `longest` becomes 0 and so leaves the font's width to the system.
    QM_TRY(formatted_font_set(text, options, static_cast<uint32_t>(std::max(longest, 0))));
    int32_t widest = 0;
    QM_TRY(TXT_lines_each(io, true, [&](const_bytes line) {
        if (!line.empty()) widest = std::max(widest, tabbed_width(text.get(), line, text.tab_stop));
        return true;
    }));
    return widest;
}

}  // namespace qm
