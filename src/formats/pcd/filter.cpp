/*
 * Recognises PCD files, reports their header fields as tags and presents the resolutions of the
 * one picture as pages. Loading and the info query both read the two header blocks first, and then
 * turn the page number into a size and a compression. The attributes also steer the rest: their
 * end sectors give the page count and the place of the 16Base data, and their flags give the
 * orientation. The pixels themselves are left to PCD_raster_read, which needs the image to have
 * been created before it is called.
 */
#include "formats/frame/built_in.hpp"
#include "formats/frame/conventions.hpp"
#include "formats/frame/fields.hpp"
#include "formats/pcd/pages.hpp"
#include "image/resolution.hpp"
#include "quillmark/image.h"
#include "quillmark/tags.h"

namespace qm {
namespace {

using namespace pcd;

constexpr std::string_view signature = "PCD_IPI";
constexpr int64_t attributes_offset = 64;
constexpr int64_t information_offset = sector_size;

struct attributes {
    uint16_t image_number;
    uint8_t flags;                                            ///< the low two bits count quarter turns
    uint16_t four_base_end, sixteen_base_end, extension_end;  ///< sectors; 0 for what the file lacks
    uint8_t interleave;
};

// Ten bytes in the order of the file: 2 + 1 + 2 + 2 + 2 + 1. read_attributes relies on this total
// for the size of its buffer.
constexpr field_table attribute_fields{
    field{&attributes::image_number, QM_TAG_PCD_IMAGE_NUMBER},
    field{&attributes::flags, QM_TAG_PCD_FLAGS},
    field{&attributes::four_base_end, QM_TAG_PCD_4BASE_END},
    field{&attributes::sixteen_base_end, QM_TAG_PCD_16BASE_END},
    field{&attributes::extension_end, QM_TAG_PCD_EXTENSION_END},
    field{&attributes::interleave, QM_TAG_PCD_INTERLEAVE},
};

struct information {
    template <size_t Size>
    using block = std::array<uint8_t, Size>;

    block<7> signature;
    uint16_t version, software_release, magnification;
    uint32_t scan_time, modification_time;
    uint8_t medium;
    block<20> product_type, scanner_vendor;
    block<16> scanner_product;
    block<4> firmware_revision;
    block<8> firmware_date;
    block<20> scanner_serial;
    uint16_t pixel_size;
    block<20> equipment_maker;
    uint8_t character_set;
    block<32> escape_sequences;
    block<60> finisher;
    block<106> scene_balance;
    uint8_t copyright_status;
    block<12> copyright_file;
};

// The order here is the order in the file, and each field begins where the one before ends. The
// struct can't be read as raw memory instead: version is at byte 7 of the file's block, but its
// alignment moves it to a later offset in the struct.
constexpr field_table information_fields{
    field{&information::signature, QM_TAG_PCD_SIGNATURE},
    field{&information::version, QM_TAG_PCD_VERSION},
    field{&information::software_release, QM_TAG_PCD_SOFTWARE_RELEASE},
    field{&information::magnification, QM_TAG_PCD_MAGNIFICATION},
    field{&information::scan_time, QM_TAG_PCD_SCAN_TIME},
    field{&information::modification_time, QM_TAG_PCD_MODIFICATION_TIME},
    field{&information::medium, QM_TAG_PCD_MEDIUM},
    field{&information::product_type, QM_TAG_PCD_PRODUCT_TYPE},
    field{&information::scanner_vendor, QM_TAG_PCD_SCANNER_VENDOR},
    field{&information::scanner_product, QM_TAG_PCD_SCANNER_PRODUCT},
    field{&information::firmware_revision, QM_TAG_PCD_FIRMWARE_REVISION},
    field{&information::firmware_date, QM_TAG_PCD_FIRMWARE_DATE},
    field{&information::scanner_serial, QM_TAG_PCD_SCANNER_SERIAL},
    field{&information::pixel_size, QM_TAG_PCD_PIXEL_SIZE},
    field{&information::equipment_maker, QM_TAG_PCD_EQUIPMENT_MAKER},
    field{&information::character_set, QM_TAG_PCD_CHARACTER_SET},
    field{&information::escape_sequences, QM_TAG_PCD_ESCAPE_SEQUENCES},
    field{&information::finisher, QM_TAG_PCD_FINISHER},
    field{&information::scene_balance, QM_TAG_PCD_SCENE_BALANCE},
    field{&information::copyright_status, QM_TAG_PCD_COPYRIGHT_STATUS},
    field{&information::copyright_file, QM_TAG_PCD_COPYRIGHT_FILE},
};

bool PCD_detect(filter_frame& frame, const_bytes /*start*/) {
    // The signature lies one sector into the file, so the bytes passed in are not used and the
    // frame is moved.
    frame.seek(information_offset);
    return starts_with(header_bytes<signature.size()>(frame.io).all(), signature);
}

/// The file holds each of their bytes four times.
Result<attributes> read_attributes(filter_frame& frame) {
    constexpr size_t copies = 4;
    std::array<uint8_t, attribute_fields.size() * copies> stored{};
    frame.seek(attributes_offset);
    QM_TRY(read_exactly(frame.io, stored, QM_ERR_PIXELS_READ));
    // Keeps the first copy of each byte and does not compare the others. Working in place is
    // possible because the source is never behind the target: byte 1 comes from 4, byte 9 from 36.
    // The fields then fill the first ten bytes, and parsing goes no further.
    for (size_t i = 0; i < attribute_fields.size(); ++i) stored[i] = stored[i * copies];

    attributes found{};
    byte_reader in(stored, std::endian::big);
    attribute_fields.parse(in, found);
    return found;
}

Result<attributes> PCD_header_read(filter_frame& frame) {
    const attributes found = QM_TRY(read_attributes(frame));
    information pack{};
    frame.seek(information_offset);
    // Both blocks are read before either is reported, so a file cut off in the second one reports
    // no tags. This block serves only the tags and is not returned.
    QM_TRY(information_fields.read(frame.io, std::endian::big, pack, QM_ERR_PIXELS_READ));
    attribute_fields.report(frame.io, found);
    information_fields.report(frame.io, pack);
    return found;
}

Result<page_info> describe(int32_t page, const attributes& found) {
    // The 16Base data are found from the sector where 4Base ends, which PCD_read passes on as the
    // start of the extension. With 0 there is no such place.
    if (page < base || page > sixteen_base || (page == sixteen_base && found.four_base_end == 0)) {
        return fail(QM_ERR_PAGE_MISSING, page);
    }
    const page_layout layout = layout_of(page);
    // Pages below 4Base are stored as plain samples; those from 4Base on add Huffman coded
    // residuals to an enlarged Base.
    return page_info{{DIB_init_resolution(layout.width, layout.height, 24, QM_STORAGE_PLAIN, assumed_resolution)},
                     page < four_base ? QM_COMPRESSION_NONE : QM_COMPRESSION_HUFFMAN};
}

Result<page_info> PCD_info_get(filter_frame& frame) { return describe(frame.page, QM_TRY(PCD_header_read(frame))); }

Result<int32_t> PCD_page_count_get(filter_frame& frame) {
    // The attributes are read without PCD_header_read, so counting the pages reports no tags.
    const attributes found = QM_TRY(read_attributes(frame));
    // The value of sixteenth_base doubles as the number of pages below 4Base, so the page numbers
    // must keep their order. A file with both end sectors set has sixteenth_base + 2 pages.
    return sixteenth_base + (found.four_base_end != 0 ? 1 : 0) + (found.sixteen_base_end != 0 ? 1 : 0);
}

Status PCD_read(filter_frame& frame) {
    const attributes found = QM_TRY(PCD_header_read(frame));
    // A page that describe refuses ends the load here, before an image exists.
    QM_TRY(IO_DIB_create(frame.io, QM_TRY(describe(frame.page, found)).header));
    QM_TRY(PCD_raster_read(frame, static_cast<int16_t>(found.four_base_end)));

    IO_resolution_set(frame.io, assumed_resolution);
    constexpr std::array orientation_by_turns{QM_ORIENTATION_TOP_LEFT, QM_ORIENTATION_LEFT_BOTTOM,
                                              QM_ORIENTATION_BOTTOM_RIGHT, QM_ORIENTATION_RIGHT_TOP};
    // The remainder by four is the low two bits: flags of 0x0A give 2, a half turn. The pixels
    // stay as stored and only the attribute tells of the turn; without a turn it is not set.
    if (const size_t turns = found.flags % orientation_by_turns.size()) {
        IO_attribute_set(frame.io, QM_ATTRIBUTE_ORIENTATION, orientation_by_turns[turns]);
    }
    return {};
}

constexpr format_description description{
    .short_name = "PCD",
    .long_name = "PCD",
    .pattern = "*.pcd",
    .capabilities = loadable | QM_CAN_LOAD_PAGES,
};

}  // namespace

constinit const filter_functions PCD_filter{
    .detect = deep_detect_slot<PCD_detect>,
    .info = info_slot<PCD_info_get>,
    .read = read_slot<PCD_read>,
    .page_count = page_count_slot<PCD_page_count_get>,
    .query = query_slot<description>,
};

}  // namespace qm
