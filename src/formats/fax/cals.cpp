// CALS raster files of type 1 (MIL-R-28002): sixteen text records of 128 bytes and Group 4 data.
#include <charconv>
#include <string>

#include "formats/fax/page.hpp"
#include "formats/frame/text_input.hpp"
#include "io/tags.hpp"
#include "quillmark/fax_tags.h"

namespace qm {
namespace {

constexpr size_t record_size = 128;
constexpr size_t header_size = 16 * record_size;
constexpr size_t used_records = 11;

struct keyword {
    std::string_view name;
    uint32_t tag;
    std::string_view fixed_value = "NONE";
};

constexpr std::string_view density_keyword = "rdensity";
constexpr std::string_view standard_density_keyword = "rdensty";

/// The records that are written, and then two more that are recognised.
constexpr std::array<keyword, used_records + 2> keywords{{
    {"srcdocid", QM_TAG_CALS_SOURCE_DOCUMENT},
    {"dstdocid", QM_TAG_CALS_DESTINATION_DOCUMENT},
    {"txtfilid", QM_TAG_CALS_TEXT_FILE},
    {"figid", QM_TAG_CALS_FIGURE},
    {"srcgph", QM_TAG_CALS_SOURCE_GRAPHIC},
    {"doccls", QM_TAG_CALS_SECURITY_CLASS},
    {"rtype", QM_TAG_CALS_RASTER_TYPE, "1"},
    {"rorient", QM_TAG_CALS_ORIENTATION},
    {"rpelcnt", QM_TAG_CALS_SIZE},
    {density_keyword, QM_TAG_CALS_DENSITY},
    {"notes", QM_TAG_CALS_NOTES, "Written by Quillmark"},
    {"specversion", QM_TAG_CALS_VERSION},
    {standard_density_keyword, QM_TAG_CALS_DENSITY},
}};

using number_pair = std::array<int32_t, 2>;

/// By QM_ORIENTATION_: the direction in which the pixels of a row run, and that in which the rows follow each other
/// measured from it, in degrees counter-clockwise from the right. A path of 0 keeps the first column on the left, so
/// of 000,090 (rows going up) the first row is at the bottom.
constexpr std::array<number_pair, 8> directions{
    {{0, 270}, {180, 90}, {180, 270}, {0, 90}, {270, 90}, {270, 270}, {90, 90}, {90, 270}}};

bool cals_detect(const_bytes start) {
    constexpr std::array signs{"srcsys:", "srcdocid:", "specversion:"};
    return std::ranges::any_of(signs, [&](const char* sign) { return as_text(start).find(sign) != std::string::npos; });
}

uint32_t tag_of(std::string_view record) {
    const auto found =
        std::ranges::find_if(keywords, [&](const keyword& each) { return record.starts_with(each.name); });
    return found != keywords.end() ? found->tag : uint32_t{QM_TAG_CALS_NOTES};
}

/// The first two runs of digits. One that is missing or too large is 0.
number_pair numbers_in(std::string_view text) {
    number_pair numbers{};
    for (int32_t& number : numbers) {
        text.remove_prefix(std::min(text.find_first_of("0123456789"), text.size()));
        text.remove_prefix(std::from_chars(text.data(), text.data() + text.size(), number).ptr - text.data());
    }
    return numbers;
}

void take_record(fax_page& page, uint32_t tag, const number_pair& numbers) {
    if (tag == QM_TAG_CALS_SIZE) {
        page.width = numbers[0];
        page.height = numbers[1];
    } else if (tag == QM_TAG_CALS_DENSITY) {
        page.resolution = per_inch(numbers[0], numbers[0]);
    } else if (const auto found = std::ranges::find(directions, numbers);
               tag == QM_TAG_CALS_ORIENTATION && found != directions.end()) {
        page.orientation = QM_ORIENTATION_TOP_LEFT + static_cast<int32_t>(found - directions.begin());
    }
}

Result<fax_page> cals_parse(filter_frame& frame) {
    fax_page page{.resolution = per_inch(0, 0), .orientation = QM_ORIENTATION_TOP_LEFT};
    for (size_t i = 0; i < used_records; ++i) {
        std::array<uint8_t, record_size> record;
        QM_TRY(read_exactly(frame.io, record, QM_ERR_HEADER_INVALID));
        const uint32_t tag = tag_of(as_text(record));
        take_record(page, tag, numbers_in(as_text(record)));
        IO_tag_set(frame.io, tag, QM_TAG_BYTES, record);
    }
    if (page.width == 0 || page.height == 0) return fail(QM_ERR_HEADER_INVALID);
    frame.seek(header_size);
    return page;
}

std::string with_leading_zeros(int32_t number, size_t digits) {
    const std::string text = std::to_string(number);
    return std::string(digits - std::min(digits, text.size()), '0') + text;
}

std::string pair_text(const number_pair& numbers, size_t digits) {
    return with_leading_zeros(numbers[0], digits) + ',' + with_leading_zeros(numbers[1], digits);
}

std::string value_for(const keyword& word, IO_descriptor& io, const bitmap_header& header) {
    switch (word.tag) {
        case QM_TAG_CALS_SIZE: return pair_text({header.width, header.height}, 6);
        case QM_TAG_CALS_DENSITY: {
            const dot_density density = density_for_saving(io, header);
            return with_leading_zeros(whole_dots_per_inch(density.x, density.unit), 4);
        }
        case QM_TAG_CALS_ORIENTATION: {
            uint32_t orientation = 0;
            IO_attribute_get(io, QM_ATTRIBUTE_ORIENTATION, &orientation);
            const uint32_t index = orientation - QM_ORIENTATION_TOP_LEFT;
            return pair_text(directions[index < directions.size() ? index : 0], 3);
        }
        default: return std::string(word.fixed_value);
    }
}

std::string record_for(const keyword& word, IO_descriptor& io, const bitmap_header& header) {
    std::string record(record_size, ' ');
    uint32_t type = QM_TAG_BYTES;
    if (IO_tag_get(io, word.tag, type, record.data(), record_size) && type == QM_TAG_BYTES) return record;

    record = std::string(word.name) + ": " + value_for(word, io, header);
    record.resize(record_size, ' ');
    return record;
}

/// The standard spells the density's keyword without the "i", and readers that hold to it refuse a file without that
/// record. So the first spare record repeats the density for them.
std::string standard_density_record(std::string_view records) {
    for (; !records.empty(); records.remove_prefix(record_size)) {
        if (!records.starts_with(density_keyword)) continue;
        return std::string(records.substr(0, record_size)).replace(0, density_keyword.size(), standard_density_keyword);
    }
    return {};
}

Status cals_write(filter_frame& frame) {
    IO_descriptor& io = frame.io;
    const bitmap_info image = QM_TRY(IO_DIB_get(io));
    QM_TRY(require_depth(image.header.bits, {1}));

    std::string header;
    for (const keyword& word : std::span(keywords).first(used_records)) header += record_for(word, io, image.header);
    header += standard_density_record(header);
    header.resize(header_size, ' ');
    QM_TRY(write_exactly(io, text_bytes(header), QM_ERR_FILE_WRITE));
    return write_fax_data(io, image);
}

constexpr format_description description = group_4_description("CAL", "*.cal;*.ras;*.cals");

}  // namespace

constinit const filter_functions CALS_filter = fax_filter<cals_detect, cals_parse, description>(write_slot<cals_write>);

}  // namespace qm
