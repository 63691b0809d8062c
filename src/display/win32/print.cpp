/*
 * Sends one image or a series of them to a printer context, by working out device rectangles and
 * handing them to the renderer. The entry points differ in where the rectangle comes from: none
 * for a plain print, fractions of the page, or a cell of a grid. A document gets its page breaks
 * here, but its first page must already be open when the call comes, and its last is left for the
 * caller to end.
 */
#include "display/frame.hpp"
#include "display/win32/gdi.hpp"
#include "display/win32/render.hpp"

namespace qm {
namespace {

Status print(image_record& image, uint32_t group, HDC printer, std::optional<rect_xywh> area, bool in_one_piece) {
    return dspl_image_render({image, group, nullptr, printer, area}, nullptr,
                             in_one_piece ? render_method::one_piece : render_method::strips);
}

rect_xywh part_of_page(HDC printer, std::span<const double, 4> fractions) {
    const rect_xywh page = OS_dspl_client_area_get(nullptr, printer);
    // Adding 0.5 rounds to the nearest unit instead of down: half of a page of 4961 units gives
    // 2481, not 2480.
    const auto share = [](int32_t length, double fraction) { return truncated(length * fraction + 0.5); };
    return {share(page.width, fractions[0]), share(page.height, fractions[1]), share(page.width, fractions[2]),
            share(page.height, fractions[3])};
}

/// The cells along one side of a page.
class grid_axis {
public:
    // The gaps are taken off the page first and the cells share the rest. On a page of 1000 units,
    // 3 cells with a gap fraction of 0.05 lose 100 units to 2 gaps, so a cell gets 900 / 3 = 300,
    // a gap is 50, and the cells start at 0, 350 and 700.
    grid_axis(int32_t page_length, int32_t cells, double gap_fraction) {
        const int32_t all_gaps = truncated((cells - 1.0) * page_length * gap_fraction + 0.5);
        // Gaps that would use up the page still leave one unit per cell. The difference below can
        // then turn negative, hence its lower limit of 0.
        const int64_t usable = std::max<int64_t>(int64_t{page_length} - all_gaps, cells);
        cell_length_ = saturated<int32_t>(usable / cells);
        gap_ = cells > 1 ? std::max<int64_t>(page_length - usable, 0) / (cells - 1) : 0;
    }

    int32_t cell_length() const { return cell_length_; }
    int32_t cell_start(int32_t index) const { return saturated<int32_t>(index * (cell_length_ + gap_)); }

private:
    int32_t cell_length_;
    int64_t gap_;
};

Status OS_page_break(HDC printer) {
    // Both calls return a value above zero on success. After a failed EndPage no new page is
    // started.
    return EndPage(printer) > 0 && StartPage(printer) > 0 ? Status() : fail(QM_ERR_FAILURE);
}

/// Fractions of the page's width and height: the left and top of the part, its width and its height; the whole page
/// without them.
Status print_on_part(image_record& image, uint32_t group, HDC printer, const double* fractions, bool in_one_piece) {
    static constexpr double whole_page[] = {0, 0, 1, 1};
    const std::span<const double, 4> part(fractions ? fractions : whole_page, 4);
    return print(image, group, printer, part_of_page(printer, part), in_one_piece);
}

/// How the images of a document share its pages: a grid of cells, with gaps between them that are fractions of the
/// page.
struct document_layout {
    uint32_t group = 0;
    int32_t columns = 1;
    int32_t rows = 1;
    double horizontal_gap = 0;
    double vertical_gap = 0;
    bool in_one_piece = false;
    QM_print_callback callback = nullptr;  ///< told of each image after it printed; 0 stops the document
    void* user = nullptr;
};

/// A handle that is not an image leaves its cell empty. The first image that fails stops the document.
Status print_document(const HQUIL* images, int32_t count, HDC printer, const document_layout& layout) {
    // Checked first, because the grid below divides by these numbers.
    if (layout.columns < 1 || layout.rows < 1) return fail(QM_ERR_DISPLAY_SETTING);
    if (count > 0) QM_TRY(require(images));
    const rect_xywh page = OS_dspl_client_area_get(nullptr, printer);
    const grid_axis across(page.width, layout.columns, layout.horizontal_gap);
    const grid_axis down(page.height, layout.rows, layout.vertical_gap);

    for (int32_t i = 0; i < count; ++i) {
        // Cells fill row by row: with 2 columns and 3 rows, i = 7 gives cell 1 of the second page,
        // in column 1 of row 0.
        const auto cell = static_cast<int32_t>(i % (int64_t{layout.columns} * layout.rows));
        // The break comes before the first image of a further page and not after a full one, so a
        // document that exactly fills its pages does not end with a blank one.
        if (i > 0 && cell == 0) QM_TRY(OS_page_break(printer));

        const rect_xywh area{across.cell_start(cell % layout.columns), down.cell_start(cell / layout.columns),
                             across.cell_length(), down.cell_length()};
        image_record* image = find_image(images[i]);
        const Status printed = image ? print(*image, layout.group, printer, area, layout.in_one_piece) : Status();
        // Also called for an empty cell and after a failed print, with images counted from 1 and
        // cells from 0. Stopping after a good print leaves the result a success.
        const bool goes_on = !layout.callback || layout.callback(layout.user, i + 1, cell) != 0;
        if (printed.failed() || !goes_on) return printed;
    }
    return {};
}

}  // namespace

QM_API int32_t QM_CALL QM_dspl_image_print(HQUIL image, uint32_t group, QM_HDC printer, int32_t in_one_piece) {
    return display_frame(image, QM_DISPLAY_CALL_IMAGE_PRINT, [&](image_record& record) {
        return print(record, group, printer, std::nullopt, in_one_piece);
    });
}

QM_API int32_t QM_CALL QM_dspl_page_print(HQUIL image, uint32_t group, QM_HDC printer, const double* fractions,
                                          int32_t in_one_piece) {
    return display_frame(image, QM_DISPLAY_CALL_PAGE_PRINT, [&](image_record& record) {
        return print_on_part(record, group, printer, fractions, in_one_piece);
    });
}

QM_API int32_t QM_CALL QM_dspl_document_print(const HQUIL* images, int32_t count, uint32_t group, QM_HDC printer,
                                              int32_t columns, int32_t rows, double horizontal_gap, double vertical_gap,
                                              int32_t in_one_piece, QM_print_callback callback, void* user) {
    const document_layout layout{.group = group,
                                 .columns = columns,
                                 .rows = rows,
                                 .horizontal_gap = horizontal_gap,
                                 .vertical_gap = vertical_gap,
                                 .in_one_piece = in_one_piece != 0,
                                 .callback = callback,
                                 .user = user};
    return unframed([&] { return print_document(images, count, printer, layout); });
}

}  // namespace qm
