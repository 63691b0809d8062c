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
    const auto share = [](int32_t length, double fraction) { return truncated(length * fraction + 0.5); };
    return {share(page.width, fractions[0]), share(page.height, fractions[1]), share(page.width, fractions[2]),
            share(page.height, fractions[3])};
}

/// The cells along one side of a page.
class grid_axis {
public:
    grid_axis(int32_t page_length, int32_t cells, double gap_fraction) {
        const int32_t all_gaps = truncated((cells - 1.0) * page_length * gap_fraction + 0.5);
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
    return EndPage(printer) > 0 && StartPage(printer) > 0 ? Status() : fail(QM_ERR_FAILURE);
}

}  // namespace

QM_API int32_t QM_CALL QM_dspl_image_print(HQUIL image, uint32_t group, QM_HDC printer, int32_t in_one_piece) {
    return display_frame(image, display_call::image_print, [&](image_record& record) {
        return print(record, group, printer, std::nullopt, in_one_piece);
    });
}

QM_API int32_t QM_CALL QM_dspl_page_print(HQUIL image, uint32_t group, QM_HDC printer, const double* fractions,
                                          int32_t in_one_piece) {
    return display_frame(image, display_call::page_print, [&](image_record& record) {
        static constexpr double whole_page[] = {0, 0, 1, 1};
        const std::span<const double, 4> part(fractions ? fractions : whole_page, 4);
        return print(record, group, printer, part_of_page(printer, part), in_one_piece);
    });
}

QM_API int32_t QM_CALL QM_dspl_document_print(const HQUIL* images, int32_t count, uint32_t group, QM_HDC printer,
                                              int32_t columns, int32_t rows, double horizontal_gap, double vertical_gap,
                                              int32_t in_one_piece, QM_print_callback callback, void* user) {
    return unframed([&]() -> Status {
        if (columns < 1 || rows < 1) return fail(QM_ERR_DISPLAY_SETTING);
        if (count > 0) QM_TRY(require(images));
        const rect_xywh page = OS_dspl_client_area_get(nullptr, printer);
        const grid_axis across(page.width, columns, horizontal_gap);
        const grid_axis down(page.height, rows, vertical_gap);

        for (int32_t i = 0; i < count; ++i) {
            const auto cell = static_cast<int32_t>(i % (int64_t{columns} * rows));
            if (i > 0 && cell == 0) QM_TRY(OS_page_break(printer));

            const rect_xywh area{across.cell_start(cell % columns), down.cell_start(cell / columns),
                                 across.cell_length(), down.cell_length()};
            image_record* image = find_image(images[i]);
            const Status printed = image ? print(*image, group, printer, area, in_one_piece) : Status();
            const bool goes_on = !callback || callback(user, i + 1, cell) != 0;
            if (printed.failed() || !goes_on) return printed;
        }
        return {};
    });
}

}  // namespace qm
