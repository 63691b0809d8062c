// Files that the library reads but never writes, loaded and asked about while each allocation, read or progress call
// in turn goes wrong: the samples kept for the fuzzers, one folder per format, and small files made here for the
// codings that no writer of ours produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "faults/sweep.hpp"
#include "formats/bmp/handmade.hpp"
#include "formats/jpeg/streams.hpp"
#include "formats/png/builder.hpp"
#include "formats/tiff/fixtures.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

uint32_t size_of(const byte_vector& bytes) { return static_cast<uint32_t>(bytes.size()); }

/// The geometry that headerless pixels are loaded with; for fax data the flags are the fill order.
struct raw_layout {
    int32_t width = 0, height = 0, bits = 0;
    uint32_t flags = QM_LITTLE_ENDIAN;
    int32_t compression = QM_COMPRESSION_NONE;
};

/// A raw fuzzer sample has its geometry in its first three bytes, as the fuzzer reads it.
raw_layout layout_of_raw_sample(const byte_vector& file) {
    constexpr int32_t depths[] = {1, 4, 8, 16, 24};
    const uint8_t code = file.at(2);
    const uint32_t byte_order = code / std::size(depths) % 2 ? QM_BIG_ENDIAN : QM_LITTLE_ENDIAN;
    return {1 + file[0], 1 + file[1], depths[code % std::size(depths)], byte_order};
}

/// A file to read, by detection unless it is headerless pixels.
struct sample {
    std::string name;
    byte_vector file;
    std::optional<raw_layout> raw;
};

std::ostream& operator<<(std::ostream& out, const sample& shown) { return out << shown.name; }

/// Each committed fuzzer sample but text, which is laid out with the window system's fonts that these builds lack.
std::vector<sample> fuzzer_samples() {
    namespace fs = std::filesystem;
    const std::string top = source_path("fuzz/seeds");
    std::vector<sample> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        const std::string folder = entry.path().parent_path().filename().string();
        if (!entry.is_regular_file() || folder == "txt") continue;
        sample each{fs::relative(entry.path(), top).generic_string(), read_file(entry.path().string()), std::nullopt};
        if (folder == "raw") each.raw = layout_of_raw_sample(each.file);
        found.push_back(std::move(each));
    }
    std::ranges::sort(found, {}, &sample::name);
    return found;
}

/// A question's answers, in room of its own: a failing container must not meet the test's allocations.
using answer = std::array<int32_t, 6>;

/// One way of reading a file: a load gives an image, a question answers in numbers.
struct reading {
    std::string what;
    bool is_by_handle = true;  ///< read faults reach a file by name, not memory
    std::function<int32_t(HQUIL*)> load;
    std::function<int32_t(answer&)> ask;
    bool may_keep_part = false;  ///< a failure after the first tile hands out the image as far as it got
};

/// A load under every fault either fails and hands out nothing, or gives the image of a plain load, or keeps what it
/// read with a warning after a failing read. A load that warns may also lose a warning's text to a container fault,
/// and then gives the image and the warnings of a plain load. Gives false where the plain load itself fails.
bool sweep_load(fault kind, const std::function<int32_t(HQUIL*)>& load, bool may_keep_part = false) {
    image plain;
    if (load(plain.out()) != 0) return false;
    const codes warned = warnings();
    const pixel_grid expected = pixels_of(plain);
    image loaded;
    const auto call = [&] { return load(loaded.out()); };
    sweep_plan plan = plan_for_page(kind, plain.height(), call);
    plan.may_succeed_despite_fault = kind == fault::container && !warned.empty();
    sweep(
        kind, call,
        [&](const outcome& run) {
            if (run.result != 0) {
                EXPECT_TRUE(loaded == nullptr || may_keep_part) << "a failed load handed out an image";
            } else if (!run.has_failed || kind == fault::container || warnings().empty()) {
                // Compared whole, as some pages are too large to print.
                EXPECT_TRUE(pixels_of(loaded) == expected) << "a load said it succeeded with pixels missing";
                EXPECT_EQ(warnings(), warned) << "a load warned of other things than a plain load";
            }
            loaded = image();
        },
        plan);
    return true;
}

/// The same for a question, which answers zeros after an error.
void sweep_question(fault kind, const std::function<int32_t(answer&)>& ask) {
    answer expected{};
    if (ask(expected) != 0) return;
    const codes warned = warnings();
    answer answers{};
    sweep(
        kind, [&] { return ask(answers); },
        [&](const outcome& run) {
            if (run.result != 0) {
                EXPECT_EQ(answers, answer{}) << "a failed question left an answer";
            } else if (!run.has_failed || kind == fault::container || warnings().empty()) {
                EXPECT_EQ(answers, expected) << "a question said it succeeded with another answer";
                EXPECT_EQ(warnings(), warned) << "a question warned of other things than a plain one";
            }
        },
        {.may_succeed_despite_fault = kind == fault::container && !warned.empty()});
}

answer info_answer(int32_t format, int32_t compression, const QM_DIB_header& header) {
    return {format, compression, header.width, header.height, header.bits, static_cast<int32_t>(header.storage)};
}

/// Every way of reading a page of a detected file, by name and from memory.
std::vector<reading> page_readings(const std::string& name, const byte_vector& file, int32_t page) {
    return {
        {"load", true, [=](HQUIL* out) { return QM_fltr_load_file(name.c_str(), page, out); }, {}},
        {"load from memory",
         false,
         [&file, page](HQUIL* out) { return QM_load_mem(file.data(), size_of(file), page, 1, out); },
         {}},
        {"page info",
         true,
         {},
         [=](answer& answers) {
             int32_t format = -1, compression = -1;
             QM_DIB_header header{};
             const int32_t result = QM_fltr_pageinfo_get(name.c_str(), page, &format, &compression, &header);
             answers = info_answer(format, compression, header);
             return result;
         }},
        {"page info from memory",
         false,
         {},
         [&file, page](answer& answers) {
             int32_t format = -1, compression = -1;
             QM_DIB_header header{};
             const int32_t result = QM_info_get_mem(file.data(), size_of(file), page, &format, &compression, &header);
             answers = info_answer(format, compression, header);
             return result;
         }},
        {"tiles",
         true,
         {},
         [=](answer& answers) {
             int32_t across = -1, down = -1;
             const int32_t result = QM_tile_count_get(name.c_str(), page, &across, &down);
             answers = {across, down};
             return result;
         }},
    };
}

/// The tiles of a page past the first, one by one and put together.
std::vector<reading> tile_readings(const std::string& name, const byte_vector& file, int32_t page, int32_t tiles) {
    std::vector<reading> readings;
    for (int32_t tile = 2; tile <= tiles; ++tile) {
        readings.push_back(
            {"tile " + std::to_string(tile) + " from memory",
             false,
             [&file, page, tile](HQUIL* out) { return QM_load_mem(file.data(), size_of(file), page, tile, out); },
             {}});
    }
    readings.push_back({"tiles put together",
                        true,
                        [=](HQUIL* out) { return QM_load_tiles_stitch(name.c_str(), page, nullptr, out); },
                        {},
                        true});
    return readings;
}

/// What is asked of a detected file as a whole.
std::vector<reading> file_readings(const std::string& name, const byte_vector& file) {
    return {
        {"pages",
         true,
         {},
         [=](answer& answers) {
             int32_t count = -1;
             const int32_t result = QM_page_count_get(name.c_str(), &count);
             answers = {count};
             return result;
         }},
        {"pages from memory",
         false,
         {},
         [&file](answer& answers) {
             int32_t count = -1;
             const int32_t result = QM_page_count_get_mem(file.data(), size_of(file), &count);
             answers = {count};
             return result;
         }},
        // Swept where the file holds one.
        {"thumbnail", true, [=](HQUIL* out) { return QM_load_thumbnail(name.c_str(), out); }, {}},
        {"thumbnail from memory",
         false,
         [&file](HQUIL* out) { return QM_load_thumbnail_mem(file.data(), size_of(file), out); },
         {}},
    };
}

std::vector<reading> raw_readings(const std::string& name, const byte_vector& file, raw_layout shape) {
    return {
        {"load",
         true,
         [=](HQUIL* out) {
             return QM_load_raw_file(name.c_str(), 0, shape.width, shape.height, shape.bits, shape.flags,
                                     shape.compression, out);
         },
         {}},
        {"load from memory",
         false,
         [&file, shape](HQUIL* out) {
             return QM_load_raw_mem(file.data(), size_of(file), shape.width, shape.height, shape.bits, shape.flags,
                                    shape.compression, out);
         },
         {}},
    };
}

/// The first page of a sample, from memory.
int32_t load_sample(const sample& each, HQUIL* out) {
    if (!each.raw) return QM_load_mem(each.file.data(), size_of(each.file), 1, 1, out);
    const raw_layout& shape = *each.raw;
    return QM_load_raw_mem(each.file.data(), size_of(each.file), shape.width, shape.height, shape.bits, shape.flags,
                           shape.compression, out);
}

/// @name Files in codings that no writer of ours makes, or makes only under a control.
/// @{
/// Samples that change from byte to byte.
byte_vector ramp(size_t count) {
    byte_vector bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + i / 5);
    return bytes;
}

/// A saved file, with one control set while it is written.
byte_vector saved_under(int32_t control, int32_t value, HQUIL source, uint32_t format) {
    const scoped_control set(control, value);
    return save_bytes(source, format);
}

/// 8 by 4 pixels of three samples each, in a colour space that only readers know.
byte_vector tiff_of_samples(uint32_t photometric, const std::vector<byte_vector>& strips, tiff_fields more = {}) {
    more.insert({{tags::width, {8}},
                 {tags::length, {4}},
                 {tags::photometric, {photometric}},
                 {tags::samples, {3}},
                 {tags::bits, {8, 8, 8}}});
    return make_tiff(more, strips);
}

/// Each pass of the interlacing has its rows, each after a filter byte of 0.
byte_vector interlaced_rows(int32_t width, int32_t height, int32_t pixel_bytes) {
    struct pass {
        int32_t x, y, dx, dy;
    };
    constexpr pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    byte_vector rows;
    for (const pass& each : passes) {
        const int32_t across = (width - each.x + each.dx - 1) / each.dx;
        const int32_t down = (height - each.y + each.dy - 1) / each.dy;
        if (across <= 0) continue;
        for (int32_t y = 0; y < down; ++y) {
            rows.push_back(0);
            const byte_vector row = ramp(static_cast<size_t>(across * pixel_bytes + y));
            rows.insert(rows.end(), row.end() - across * pixel_bytes, row.end());
        }
    }
    return rows;
}

/// A duotone document of 6 by 3 pixels: one channel of grey, which the inks' description in the mode data colour.
byte_vector duotone_psd() {
    const file_builder big(QM_BIG_ENDIAN);
    return file_builder(big)
        .text("8BPS")
        .u16({1, 0, 0, 0, 1})
        .u32({3, 6})
        .u16({8, 8})
        .u32({8})
        .u32({1, 2})
        .u32({0, 0})
        .u16({0})
        .append(ramp(18));
}

/// A picture of version 2 whose images are bands of JPEG, each in a compressed QuickTime opcode, stacked from the top.
byte_vector quicktime_pict(int32_t width, const std::vector<int32_t>& band_heights) {
    const auto big = [] { return file_builder(QM_BIG_ENDIAN); };
    const int32_t height = std::accumulate(band_heights.begin(), band_heights.end(), 0);
    file_builder file = big().zeros(514).u16({0, 0, height, width, 0x11, 0x2FF, 0xC00, 0xFFFF}).zeros(22);
    int32_t top = 0;
    for (const int32_t rows : band_heights) {
        const byte_vector jpeg =
            save_bytes(photo_image(width, rows), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG));
        file_builder data = big().zeros(30).u16({top}).zeros(20).u16({0, 0, rows, width}).zeros(8);
        data.u32({86}).text("jpeg").zeros(24).u16({width, rows}).u32({72 << 16}).zeros(46).append(jpeg);
        file.u16({0x8200}).u32({static_cast<int64_t>(data.contents.size())}).append(data);
        file.zeros(data.contents.size() % 2);
        top += rows;
    }
    return file.u16({0xFF});
}

std::vector<sample> hand_made_samples() {
    const image photo = photo_image(24, 20);
    const image gray = noise_image(21, 13, 8);
    const uint32_t tiff = QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_NONE);
    const uint32_t jpeg = QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG);
    const uint32_t bmp_file = QM_SAVE_FORMAT(QM_FORMAT_BMP, QM_COMPRESSION_NONE);
    const image wide = make_image(20, 12, gray16, [](int32_t x, int32_t y) { return (x * 211U + y * 97U) & 0xFFFU; });
    std::fill_n(reinterpret_cast<uint32_t*>(QPb_DIB_pointer_get(wide) + 1), 3, 0xFFFU);
    const image page = noise_image(40, 12, 1);

    return {
        {"TIFF of tiles",
         saved_under(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE, noise_image(70, 40, 8), tiff)},
        {"TIFF with a JPEG stream of the old kind",
         saved_under(QM_CONTROL_TIFF_NEW_JPEG, 0, photo, QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_JPEG))},
        {"TIFF of YCbCr", tiff_of_samples(6, {ramp(48)})},
        {"TIFF of YCbCr planes",
         tiff_of_samples(6, {ramp(32), ramp(16), ramp(16)}, {{tags::planar, {2}}, {tags::subsampling, {2, 1}}})},
        {"TIFF of CIELab", tiff_of_samples(8, {ramp(96)})},
        {"JPEG of 12 bits", save_bytes(wide, jpeg)},
        {"lossless JPEG", saved_under(QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS, photo, jpeg)},
        {"progressive JPEG", saved_under(QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_PROGRESSIVE, photo, jpeg)},
        {"interlaced PNG of 16-bit colour",
         png_file({header_chunk(11, 9, 16, rgb, 1), {"IDAT", stored_stream(interlaced_rows(11, 9, 6))}, end_chunk})},
        {"PNG of 16-bit grey",
         png_file(
             {header_chunk(5, 3, 16, png_color::gray), {"IDAT", stored_stream(interlaced_rows(5, 3, 2))}, end_chunk})},
        {"BMP of OS/2", saved_under(QM_CONTROL_BMP_HEADER, 2, gray, bmp_file)},
        {"BMP of bit fields", bmp({5, 3, 16, 3, 40, dwords({0xF, 0xF0, 0xF00})}, ramp(36))},
        {"duotone PSD", duotone_psd()},
        {"PICT of QuickTime bands", quicktime_pict(16, {8, 5})},
        {"headerless Group 4", strip_of(save_bytes(page, QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4))),
         raw_layout{page.width(), page.height(), 1, 1, QM_COMPRESSION_G4}},
    };
}
/// @}

/// @name Pages of more rows than a stop sweep takes at every progress call, in the layouts that break a page up
/// @{
constexpr int32_t tall = most_rows_stopped + 100;

/// Strips of a few rows each.
byte_vector tiff_of_strips(const image& source, int32_t compression) {
    const scoped_control by_size(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_STRIPS_BY_SIZE);
    const scoped_control small(QM_CONTROL_TIFF_STRIP_SIZE, 256);
    return save_bytes(source, QM_SAVE_FORMAT(QM_FORMAT_TIFF, static_cast<uint32_t>(compression)));
}

/// Grey blocks of 8 by 8 pixels, two to a row of blocks, with a restart marker after each row of blocks.
byte_vector jpeg_of_restarts(int32_t height) {
    using namespace jpeg;
    byte_vector file = plain_start() + segment(dri, {0, 2}) + frame(sof0, 8, 16, height) + scan({1});
    const int32_t block_rows = (height + 7) / 8;
    for (int32_t row = 0; row < block_rows; ++row) {
        // Each interval predicts from zero again, so its first difference is its level.
        const int level = row * 13 % 200 - 100;
        file = file + coded().flat(level).flat(row % 2 ? 9 : -9);
        if (row + 1 < block_rows) file = file + marker(static_cast<uint8_t>(rst0 + row % 8));
    }
    return file + marker(eoi);
}

/// Under the emulator only the first two.
std::vector<sample> tall_samples() {
    const image gray = noise_image(16, tall, 8);
    const image page = noise_image(64, tall, 1);
    std::vector<sample> samples = {
        {"tall TIFF of strips", tiff_of_strips(gray, QM_COMPRESSION_NONE)},
        {"tall TIFF of Group 4 strips", tiff_of_strips(page, QM_COMPRESSION_G4)},
        {"tall TIFF of tiles", saved_under(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE, gray,
                                           QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_NONE))},
        {"tall JPEG of restart intervals", jpeg_of_restarts(tall)},
        {"tall interlaced PNG", png_file({header_chunk(9, tall, 8, png_color::gray, 1),
                                          {"IDAT", stored_stream(interlaced_rows(9, tall, 1))},
                                          end_chunk})},
        {"tall headerless Group 4", strip_of(save_bytes(page, QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_G4))),
         raw_layout{page.width(), page.height(), 1, 1, QM_COMPRESSION_G4}},
    };
    if (runs_emulated) samples.resize(2);
    return samples;
}
/// @}

/// Sweeps each reading that the fault reaches.
class ReadSweeps : public testing::Test {
protected:
    /// Gives whether any load of an image succeeded without a fault.
    static bool sweep_all(fault kind, const std::vector<reading>& readings) {
        bool loads = false;
        for (const reading& each : readings) {
            SCOPED_TRACE(each.what);
            if (!each.is_by_handle && !reaches_memory(kind)) continue;
            if (each.load) loads = sweep_load(kind, each.load, each.may_keep_part) || loads;
            if (each.ask) sweep_question(kind, each.ask);
        }
        return loads;
    }

    /// Sweeps every way of reading the sample that its format has. Gives false where not one page loads.
    bool sweep_every_reading(fault kind, const sample& each) {
        write_file(name, each.file);
        if (each.raw) return sweep_all(kind, raw_readings(name, each.file, *each.raw));

        int32_t pages = 0;
        keeping_errors([&] { QM_page_count_get(name.c_str(), &pages); });
        // A damaged sample may lack a page; the others are swept all the same.
        bool loads = false;
        for (int32_t page = 1; page <= std::max(pages, 1); ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            loads = sweep_all(kind, page_readings(name, each.file, page)) || loads;
            int32_t across = 0, down = 0;
            keeping_errors([&] { QM_tile_count_get(name.c_str(), page, &across, &down); });
            if (across * down > 1) sweep_all(kind, tile_readings(name, each.file, page, across * down));
        }
        sweep_all(kind, file_readings(name, each.file));
        return loads;
    }

    temporary_folder folder;
    const std::string name = folder / "sample";
};

class Reads : public ReadSweeps, public testing::WithParamInterface<fault> {
protected:
    bool sweep_every_reading(const sample& each) { return ReadSweeps::sweep_every_reading(GetParam(), each); }
};

TEST_P(Reads, EveryFuzzerSample) {
    // Metafiles are played only on Windows; here the bitmaps inside them are read.
    const scoped_control bitmaps(QM_CONTROL_WMF_RENDER, 0);
    const std::vector<sample> samples = fuzzer_samples();
    ASSERT_GT(samples.size(), 90U) << "the samples were not found";
    std::vector<std::string> refused;
    for (const sample& each : samples) {
        SCOPED_TRACE(each);
        if (!sweep_every_reading(each)) refused.push_back(each.name);
        if (HasFatalFailure()) return;
    }
    // GIF needs its add-on module, and these metafiles hold no bitmap.
    const std::vector<std::string> unreadable = {"gif/header.gif", "wmf/lines.emf", "wmf/lines.wmf"};
    EXPECT_EQ(refused, unreadable) << "other samples than these do not load at all";
}

TEST_P(Reads, EveryCodingThatOnlyReadersKnow) {
    for (const sample& each : hand_made_samples()) {
        SCOPED_TRACE(each);
        EXPECT_TRUE(sweep_every_reading(each))
            << "the file does not load at all" << testing::PrintToString(load_errors(each.file));
        if (HasFatalFailure()) return;
    }
}

TEST_P(Reads, EveryTallPage) {
    for (const sample& each : tall_samples()) {
        SCOPED_TRACE(each);
        EXPECT_TRUE(sweep_every_reading(each))
            << "the file does not load at all" << testing::PrintToString(load_errors(each.file));
        if (HasFatalFailure()) return;
    }
}

/// A file cut to two thirds of its length. Most readers keep the rows that they found and warn that the data ended.
sample cut_short(const sample& whole) {
    return {whole.name + ", cut short", slice(whole.file, 0, whole.file.size() * 2 / 3), whole.raw};
}

using CutSamples = ReadSweeps;

// A load that warns copies the warning's texts into containers of the error stack, which may find no room. Such a
// load fails with an error of memory, or gives what a plain load gives.
TEST_F(CutSamples, WarnAsAPlainLoadDoesOrFailWhenContainersRunOut) {
    const scoped_control bitmaps(QM_CONTROL_WMF_RENDER, 0);
    // Under the emulator the samples made here only.
    std::vector<sample> wholes = runs_emulated ? std::vector<sample>() : fuzzer_samples();
    std::ranges::move(hand_made_samples(), std::back_inserter(wholes));
    std::ranges::move(tall_samples(), std::back_inserter(wholes));
    int32_t warning_loads = 0;
    for (const sample& whole : wholes) {
        const sample each = cut_short(whole);
        SCOPED_TRACE(each);
        // A cut file that is refused is swept all the same.
        sweep_every_reading(fault::container, each);
        image loaded;
        if (load_sample(each, loaded.out()) == 0 && !warnings().empty()) ++warning_loads;
        if (HasFatalFailure()) return;
    }
    EXPECT_GE(warning_loads, runs_emulated ? 5 : 25) << "fewer cut samples than before load with a warning";
}

INSTANTIATE_TEST_SUITE_P(Faults, Reads, testing::ValuesIn(reading_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
