/*
 * Fills a page's directory with the tags that describe the image without being needed to decode
 * it: orientation, resolution, page number, texts and the caller's private tags. For resolution
 * and texts, an answer from the tag callbacks wins over the options and the library's own values.
 * Class F output narrows this: its resolution must be one that fax allows, and it gets no artist.
 * The steps stop at the first failure, and tags put before it stay in the directory.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/arithmetic.hpp"
#include "core/settings.hpp"
#include "core/version.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/tiff/page_builder.hpp"
#include "image/attributes.hpp"
#include "io/tags.hpp"
#include "os/time_text.hpp"

namespace qm::tiff {
namespace {

// Counts the closing zero, so at most 255 characters of a text are kept.
constexpr size_t longest_given_text = 256;

struct stored_resolution {
    rational x;
    rational y;
    uint32_t unit = unit::inch;
};

// All five answers must come from the caller. With one missing the others are dropped, so that a
// given numerator is never paired with a unit or denominator of the library's own.
std::optional<stored_resolution> given_resolution(const IO_descriptor& io) {
    stored_resolution given;
    const bool is_complete = IO_tag_number_get(io, callback_id(tag::x_resolution), given.x.numerator) &&
                             IO_tag_number_get(io, denominator_callback_id(tag::x_resolution), given.x.denominator) &&
                             IO_tag_number_get(io, callback_id(tag::y_resolution), given.y.numerator) &&
                             IO_tag_number_get(io, denominator_callback_id(tag::y_resolution), given.y.denominator) &&
                             IO_tag_number_get(io, callback_id(tag::resolution_unit), given.unit);
    return is_complete ? std::optional(given) : std::nullopt;
}

// Turns the library's units into the ones TIFF has, which are none, inch and centimeter. The
// header's resolution serves when the descriptor has none.
stored_resolution own_resolution(const page_request& request) {
    const QM_resolution own =
        IO_resolution_get(request.io).value_or(header_resolution(request.image.header, settings.resolution_unit));
    const auto converted = [&](uint32_t numerator, uint32_t denominator) -> rational {
        constexpr uint32_t inches_per_100_meters = 3937;
        // Keeps the division below, and readers of the file, from a denominator of 0.
        denominator = std::max(denominator, 1U);
        // A meter is 39.37 inches, so 11811 per meter becomes 1181100/3937, which is 300 per inch.
        // The 64-bit product is capped, not wrapped.
        if (own.unit == QM_UNIT_METER)
            return {saturated<uint32_t>(int64_t{numerator / denominator} * 100), inches_per_100_meters};
        const bool is_per_ten = own.unit == QM_UNIT_10_INCHES || own.unit == QM_UNIT_10_CENTIMETERS;
        // The division is whole: 3000 per 10 inches gives 300, and 2045 gives 204.
        return {is_per_ten ? numerator / 10 : numerator, denominator};
    };
    // Meters are left out because they have already been converted to a value per inch.
    const bool is_metric = own.unit == QM_UNIT_CENTIMETER || own.unit == QM_UNIT_10_CENTIMETERS;
    return {converted(own.x_numerator, own.x_denominator), converted(own.y_numerator, own.y_denominator),
            own.unit == QM_UNIT_NONE ? unit::none
            : is_metric              ? unit::centimeter
                                     : unit::inch};
}

// Accepts 204 across with 98 or 196 down, per inch. The unit is checked first, since a resolution
// without one cannot be compared.
Status check_fax_resolution(const stored_resolution& resolution) {
    constexpr double across = 204, standard_down = 98, fine_down = 196, tolerance = 0.05;
    if (resolution.unit != unit::inch && resolution.unit != unit::centimeter)
        return fail(QM_ERR_TIFF_CLASS_F, fax_rule::unit);

    const auto is_near = [&](rational stored, double per_inch) {
        // A denominator from the caller may be 0; such a value matches nothing and so fails the
        // check.
        if (stored.denominator == 0) return false;
        // Values per centimeter are rounded to a whole number per inch, as they seldom convert
        // exactly: 80.3 gives 203.96 and so 204. Values per inch are compared as they are.
        const double value =
            resolution.unit == unit::inch ? stored.value() : std::floor(stored.value() * centimeters_per_inch + 0.5);
        return std::abs(value - per_inch) <= tolerance;
    };
    const bool is_fax =
        is_near(resolution.x, across) && (is_near(resolution.y, standard_down) || is_near(resolution.y, fine_down));
    return is_fax ? Status() : fail(QM_ERR_TIFF_CLASS_F, fax_rule::resolution);
}

Status put_resolution(const page_request& request, TIF_tag_dir& tags) {
    const auto given = given_resolution(request.io);
    const stored_resolution resolution = given ? *given : own_resolution(request);
    // Checked before the first put, so a refused resolution leaves none of its three tags behind.
    if (request.options.class_f) QM_TRY(check_fax_resolution(resolution));
    QM_TRY(tags.put_short(tag::resolution_unit, static_cast<uint16_t>(resolution.unit)));
    QM_TRY(tags.put<rational>(tag::x_resolution, {&resolution.x, 1}));
    return tags.put<rational>(tag::y_resolution, {&resolution.y, 1});
}

template <size_t Size>
std::string text_in(const char (&field)[Size]) {
    // The last byte is never taken as text, so a field without a closing zero is cut and not
    // overrun.
    return {field, strnlen(field, Size - 1)};
}

std::optional<std::string> given_text(const IO_descriptor& io, tag id) {
    // Starts out empty, so a callback that answers without writing gives an empty text, which
    // still counts as given.
    char text[longest_given_text] = "";
    uint32_t type = QM_TAG_ASCII;
    return IO_tag_get(io, callback_id(id), type, text, sizeof text) ? std::optional(text_in(text)) : std::nullopt;
}

std::string software_text() {
    char text[longest_given_text];
    // Version 1, 2, 3 reads "1.02.003".
    std::snprintf(text, sizeof text, "Quillmark Version:  %01d.%02d.%03d", version_major, version_minor,
                  version_update);
    return text;
}

Status put_texts(const page_request& request, TIF_tag_dir& tags) {
    const TIF_option_block& options = request.options;
    QM_TRY(tags.put_text(tag::software, given_text(request.io, tag::software).value_or(software_text())));

    const std::string own_time = options.date_time[0] ? text_in(options.date_time) : OS_time_string_get();
    QM_TRY(tags.put_text(tag::date_time, given_text(request.io, tag::date_time).value_or(own_time)));
    // Without an answer the tag is still written, with an empty text.
    if (!options.class_f) QM_TRY(tags.put_text(tag::artist, given_text(request.io, tag::artist).value_or("")));

    std::string name = given_text(request.io, tag::document_name).value_or("");
    // Unlike the other texts, an empty answer counts as none here, and the tag is left out when
    // the option is empty too.
    if (name.empty()) name = text_in(options.document_name);
    return name.empty() ? Status() : tags.put_text(tag::document_name, name);
}

Status add_private_tags(const IO_descriptor& io, TIF_tag_dir& tags) {
    // Runs until the callback has no more tags. Each round starts from a blank record, so nothing
    // of one tag carries over into the next.
    for (user_tag given; IO_tag_user_get(io, given); given = {}) {
        if (given.size > 0) QM_TRY(require(given.value));
        // The bytes are copied, so the caller's memory is needed only until the next round. An
        // empty value fails in add.
        QM_TRY(tags.add(tag{static_cast<uint16_t>(given.id)}, given.type,
                        {static_cast<const uint8_t*>(given.value), given.size}));
    }
    return {};
}

}  // namespace

Status TIF_tags_descriptive(const page_request& request, TIF_info& page) {
    int32_t orientation = 0;
    IO_attribute_get(request.io, QM_ATTRIBUTE_ORIENTATION, &orientation);
    // An orientation that is unset or not valid is written as top left.
    QM_TRY(page.tags.put_short(tag::orientation, is_orientation(orientation) ? orientation : QM_ORIENTATION_TOP_LEFT));
    QM_TRY(put_resolution(request, page.tags));

    // Holds room for two numbers, which a later put of the same size can replace in place.
    constexpr uint16_t numbered_when_linked[] = {0, 0};
    if (request.options.page_number) QM_TRY(page.tags.put<uint16_t>(tag::page_number, numbered_when_linked));
    QM_TRY(put_texts(request, page.tags));
    return add_private_tags(request.io, page.tags);
}

}  // namespace qm::tiff
