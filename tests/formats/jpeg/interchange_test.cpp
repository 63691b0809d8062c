// libjpeg-turbo's programs as witnesses.
#include <algorithm>
#include <cmath>

#include <sstream>

#include "formats/jpeg/streams.hpp"
#include "support/modules.hpp"
#include "support/options.hpp"
#include "support/tools.hpp"

namespace qm::test::jpeg {
namespace {

pixel_grid witnessed(const byte_vector& file) {
    return colors_of_pnm(run_tool("djpeg -nosmooth -dct int -strict", file));
}

double psnr(const pixel_grid& a, const pixel_grid& b) {
    double sum = 0;
    for (size_t i = 0; i < a.values.size(); ++i) {
        for (const int shift : {0, 8, 16}) {
            sum += std::pow(static_cast<double>(a.values[i] >> shift & 0xFF) - (b.values.at(i) >> shift & 0xFF), 2);
        }
    }
    return 10 * std::log10(255.0 * 255 * 3 * static_cast<double>(a.values.size()) / sum);
}

TEST(JpegInterchange, ReadsWhatCjpegWrites) {
    const temporary_folder folder;
    write_file(folder / "scans", bytes_of("2; 0; 1;"));
    const byte_vector photo = to_pnm(photo_image(131, 77));
    const byte_vector noise = to_pnm(noise_image(131, 77, 24));
    for (const std::string options :
         {"-grayscale", "-grayscale -sample 2x2 -quality 100", "-sample 1x1 -quality 100", "-sample 2x1 -optimize",
          "-sample 2x2 -restart 3B", "-sample 1x2 -quality 3", "-sample 3x1", "-sample 4x1,2x1,2x1",
          "-sample 1x4,1x2,1x2 -restart 1", "-sample 2x2,2x1,1x2", "-rgb"}) {
        for (const byte_vector* source : {&photo, &noise}) {
            SCOPED_TRACE(options);
            const byte_vector file = run_tool("cjpeg " + options + " 2>/dev/null", *source);
            const bool is_gray = options.starts_with("-gray");
            const pixel_grid expected = witnessed(file);
            for (const int32_t variant : {0, 1}) {
                QM_util_MMX_usage_set(variant);
                EXPECT_LE(largest_difference(colors_of(load_bytes(file)), expected), is_gray ? 5 : 10);
            }
            const pixel_grid pixels = pixels_of(load_bytes(file));
            EXPECT_EQ(pixels_of(load_bytes(run_tool("jpegtran -progressive", file))), pixels);
            EXPECT_EQ(pixels_of(load_bytes(run_tool("jpegtran -progressive -restart 5B", file))), pixels);
            if (!is_gray) {
                EXPECT_EQ(pixels_of(load_bytes(run_tool("jpegtran -scans " + folder / "scans", file))), pixels);
            }
        }
    }
}

TEST(JpegInterchange, JfifStreamsWithIdsFromZeroAreYcbcr) {
    const byte_vector file = numbered_from_zero(run_tool("cjpeg -sample 1x1", to_pnm(photo_image(40, 24))));
    EXPECT_LE(largest_difference(colors_of(load_bytes(file)), witnessed(file)), 10);
}

TEST(JpegInterchange, ScansMeanTheNextComponentOfARepeatedId) {
    // Adobe inks given the ids 1, 2, 3, 1 and colours at halved chroma the ids 1, 1, 2: in one interleaved scan,
    // which djpeg reads as it reads the file before, in one scan to a component, and in progressive scans.
    const temporary_folder folder;
    write_file(folder / "inks", bytes_of("0; 1; 2; 3;"));
    const byte_vector picture = to_pnm(photo_image(61, 43));
    const byte_vector inks = run_tool("convert ppm:- -colorspace CMYK -quality 90 jpg:-", picture);
    const byte_vector colors = run_tool("cjpeg -sample 2x2", picture);
    const auto inks_as_1231 = [](uint8_t id) { return id == 4 ? uint8_t{1} : id; };
    const auto colors_as_112 = [](uint8_t id) { return id == 1 ? id : static_cast<uint8_t>(id - 1); };
    const struct {
        const char* name;
        byte_vector file;
        std::function<uint8_t(uint8_t)> id_for;
        bool is_witnessed;
    } cases[] = {
        {"inks in one scan", inks, inks_as_1231, true},
        {"inks one scan each", run_tool("jpegtran -scans " + folder / "inks", inks), inks_as_1231, false},
        {"progressive inks", run_tool("jpegtran -progressive", inks), inks_as_1231, false},
        {"colours in one scan", colors, colors_as_112, true},
        {"progressive colours", run_tool("jpegtran -progressive", colors), colors_as_112, false},
    };
    for (const auto& [name, file, id_for, is_witnessed] : cases) {
        const pixel_grid expected = pixels_of(load_bytes(file));
        EXPECT_EQ(warnings(), codes{}) << name;
        const byte_vector repeated = renumbered(file, id_for);
        ASSERT_NE(repeated, file);
        const image loaded = load_bytes(repeated);
        EXPECT_EQ(warnings(), codes{QM_ERR_HEADER_INVALID}) << name;
        EXPECT_EQ(pixels_of(loaded), expected) << name;
        if (!is_witnessed) continue;
        EXPECT_EQ(witnessed(repeated), witnessed(file)) << name;
        if (file == colors) {
            EXPECT_LE(largest_difference(colors_of(loaded), witnessed(repeated)), 10);
        }
    }
}

/// Whether the pixels differ by more than the two inverse transforms do.
bool pixels_differ(const pixel_grid& a, const pixel_grid& b, int32_t x, int32_t y) {
    const auto channel = [](uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); };
    bool differs = false;
    for (const int shift : {0, 8, 16})
        differs |= std::abs(channel(a.at(x, y), shift) - channel(b.at(x, y), shift)) > 10;
    return differs;
}

/// The rows that differ from the other's.
std::vector<int32_t> differing_rows(const pixel_grid& a, const pixel_grid& b) {
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < a.height; ++y) {
        bool differs = false;
        for (int32_t x = 0; x < a.width; ++x) differs |= pixels_differ(a, b, x, y);
        if (differs) rows.push_back(y);
    }
    return rows;
}

/// The squares of `side` pixels, numbered row by row as MCUs are, that differ from the other's.
std::vector<int32_t> differing_squares(const pixel_grid& a, const pixel_grid& b, int32_t side) {
    const int32_t across = (a.width + side - 1) / side;
    std::vector<int32_t> squares;
    for (int32_t y = 0; y < a.height; ++y) {
        for (int32_t x = 0; x < a.width; ++x) {
            if (pixels_differ(a, b, x, y)) squares.push_back(y / side * across + x / side);
        }
    }
    std::ranges::sort(squares);
    squares.erase(std::ranges::unique(squares).begin(), squares.end());
    return squares;
}

/// The offsets of the restart markers in the first scan.
std::vector<ptrdiff_t> restarts_of(const byte_vector& file) {
    std::vector<ptrdiff_t> restarts;
    for (size_t i = segments_of(file, sos).at(0).offset + 2; i + 1 < file.size(); ++i) {
        if (file[i] != 0xFF || file[i + 1] == 0) continue;
        if (file[i + 1] < rst0 || file[i + 1] >= rst0 + 8) break;
        restarts.push_back(static_cast<ptrdiff_t>(i));
    }
    return restarts;
}

TEST(JpegInterchange, DamagedDataCostOnlyTheRestartIntervalsTheyReach) {
    constexpr int32_t band = 16;  // an MCU row, which each restart interval is
    for (const std::string options : {"-restart 1", "-restart 1 -progressive"}) {
        SCOPED_TRACE(options);
        const byte_vector file = run_tool("cjpeg -sample 2x2 " + options, to_pnm(photo_image(96, 80)));
        const pixel_grid expected = witnessed(file);
        const std::vector<ptrdiff_t> restarts = restarts_of(file);
        const auto spliced = [&](ptrdiff_t at, ptrdiff_t cut, const byte_vector& added = {}) {
            byte_vector damaged = file;
            damaged.erase(damaged.begin() + at, damaged.begin() + at + cut);
            damaged.insert(damaged.begin() + at, added.begin(), added.end());
            return damaged;
        };
        const byte_vector junk(100, 0x55);
        const struct {
            const char* name;
            byte_vector file;
            std::vector<int32_t> lost_bands;
        } cases[] = {
            {"a marker cut out", spliced(restarts.at(1), 2), {2}},
            {"bytes added before a marker", spliced(restarts.at(1), 0, junk), {}},
            {"junk that holds a marker code", spliced(restarts.at(3), 0, junk + byte_vector{0xFF, 0x05} + junk), {}},
            {"bytes cut out of an interval", spliced(restarts.at(2) + 9, 2), {3}},
        };
        for (const auto& [name, damaged, lost_bands] : cases) {
            std::vector<int32_t> lost_rows;
            for (const int32_t lost : lost_bands) {
                for (int32_t y = lost * band; y < (lost + 1) * band; ++y) lost_rows.push_back(y);
            }
            const pixel_grid pixels = colors_of(load_bytes(damaged));
            const std::vector<int32_t> rows = differing_rows(pixels, expected);
            EXPECT_TRUE(std::includes(lost_rows.begin(), lost_rows.end(), rows.begin(), rows.end()))
                << name << ": " << testing::PrintToString(rows);
            EXPECT_EQ(warnings(), codes{QM_ERR_JPEG_MARKER}) << name;
        }
    }
}

TEST(JpegInterchange, MarkersLostWithTheirIntervalsCostOnlyThoseIntervals) {
    // The bytes from the middle of an interval up to a marker further on are cut out, and the markers between with
    // them. The number of the marker found says how many intervals were lost, and those after it are whole again.
    constexpr int32_t mcu_side = 16;
    constexpr int32_t mcus_across = 13;
    const byte_vector source = to_pnm(photo_image(203, 157));
    const struct {
        const char* options;
        int32_t interval_mcus;
        int32_t damaged;  ///< the interval that the cut begins in
        int markers_cut;
    } cases[] = {
        {"-restart 1", mcus_across, 3, 2},
        {"-restart 3B", 3, 21, 2},
        {"-restart 3B", 3, 21, 3},
        {"-restart 1 -progressive", mcus_across, 3, 2},
    };
    for (const auto& [options, interval_mcus, damaged, markers_cut] : cases) {
        SCOPED_TRACE(testing::Message() << options << ", " << markers_cut << " markers cut");
        const byte_vector file = run_tool("cjpeg -quality 90 " + std::string(options), source);
        const std::vector<ptrdiff_t> restarts = restarts_of(file);
        const ptrdiff_t cut = (restarts.at(damaged - 1) + 2 + restarts.at(damaged)) / 2;
        byte_vector damaged_file = file;
        damaged_file.erase(damaged_file.begin() + cut, damaged_file.begin() + restarts.at(damaged + markers_cut));

        std::vector<int32_t> lost;
        for (int32_t mcu = damaged * interval_mcus; mcu < (damaged + markers_cut + 1) * interval_mcus; ++mcu)
            lost.push_back(mcu);
        // What the damage costs lies within those intervals, and within what it costs djpeg.
        const pixel_grid whole = witnessed(file);
        const std::vector<int32_t> ours = differing_squares(colors_of(load_bytes(damaged_file)), whole, mcu_side);
        const pixel_grid djpeg_damaged =
            colors_of_pnm(run_tool("djpeg -nosmooth -dct int 2>/dev/null || true", damaged_file));
        EXPECT_TRUE(std::ranges::includes(lost, ours)) << testing::PrintToString(ours);
        EXPECT_TRUE(std::ranges::includes(differing_squares(djpeg_damaged, whole, mcu_side), ours));
        ASSERT_EQ(warnings(), codes{QM_ERR_JPEG_MARKER});
        const stack_record warning = stack_records().at(0);
        EXPECT_EQ(std::pair(warning.first, warning.second),
                  std::pair(0xFFD0 + damaged % 8, 0xFFD0 + (damaged + markers_cut) % 8));
    }
}

TEST(JpegInterchange, DataCutShortWarnOfTheRowsDecodedBeforeTheEnd) {
    // The rows that the warning gives as decoded are those of the file whose scan is whole, and the next MCU row is
    // not; djpeg agrees on them.
    constexpr int32_t height = 157;
    constexpr int32_t mcu_height = 16;
    const byte_vector source = to_pnm(photo_image(203, height));
    for (const std::string options : {"", "-progressive"}) {
        SCOPED_TRACE(options);
        const byte_vector file = run_tool("cjpeg -quality 90 " + options, source);
        const std::vector<found_segment> scans = segments_of(file, sos);
        // In the only scan of a sequential file, and in the fourth of a progressive one.
        const size_t scan = options.empty() ? 0 : 3;
        const size_t end = scan + 1 < scans.size() ? scans[scan + 1].offset : file.size() - 2;
        const size_t data = scans[scan].offset + 2 + scans[scan].data.size() + 2;
        const byte_vector cut = slice(file, 0, data + (end - data) / 3);
        const pixel_grid whole_scan = pixels_of(load_bytes(slice(file, 0, end) + marker(eoi)));

        const pixel_grid pixels = pixels_of(load_bytes(cut));
        ASSERT_EQ(warnings(), codes{QM_WARN_END_OF_DATA});
        const auto [decoded, asked] = std::pair(stack_records().at(0).first, stack_records().at(0).second);
        EXPECT_EQ(asked, height);
        ASSERT_GT(decoded, 0);
        ASSERT_LT(decoded, height - mcu_height);
        const auto rows = [](const pixel_grid& grid, int32_t first, int32_t count) {
            return std::vector(grid.values.begin() + first * grid.width,
                               grid.values.begin() + (first + count) * grid.width);
        };
        EXPECT_EQ(rows(pixels, 0, decoded), rows(whole_scan, 0, decoded));
        EXPECT_NE(rows(pixels, decoded, mcu_height), rows(whole_scan, decoded, mcu_height));
        const pixel_grid djpeg_cut = colors_of_pnm(run_tool("djpeg -nosmooth -dct int 2>/dev/null || true", cut));
        const std::vector<int32_t> differing = differing_rows(colors_of(load_bytes(cut)), djpeg_cut);
        EXPECT_TRUE(differing.empty() || differing.front() >= decoded) << testing::PrintToString(differing);

        // A file cut after a scan, before its end marker or, if progressive, before its next scan's header is whole
        // (in the fill bytes or tables before it, or in the header), is not short of data for its scans: it loads them,
        // as it does when cut before the segment the data end in, with its end marker put back.
        struct cut_after_scan {
            byte_vector bytes;
            size_t held;  // the bytes before the segment that the cut ends in
        };
        std::vector<cut_after_scan> cuts{{slice(file, 0, file.size() - 2), file.size() - 2}};
        if (scans.size() > 1) {
            const size_t last = scans.back().offset;
            size_t tables = 0;
            for (const found_segment& table : segments_of(file, dht))
                tables = table.offset < last ? table.offset : tables;
            ASSERT_GT(tables, scans.front().offset);
            constexpr size_t within_marker = 1;
            constexpr size_t after_length = 4;  // the marker and the segment's length
            const byte_vector fill{0xFF, 0xFF};
            cuts.insert(cuts.end(), {{slice(file, 0, last), last},
                                     {slice(file, 0, last + within_marker), last},
                                     {slice(file, 0, last) + fill, last},
                                     {slice(file, 0, last + after_length + 1), last},  // before the component list
                                     {slice(file, 0, tables + after_length + 3), tables}});  // within the counts
        }
        for (const auto& [bytes, held] : cuts) {
            const pixel_grid loaded = pixels_of(load_bytes(bytes));
            EXPECT_EQ(warnings(), codes{}) << bytes.size();
            EXPECT_EQ(loaded, pixels_of(load_bytes(slice(file, 0, held) + marker(eoi)))) << bytes.size();
        }
        if (scans.size() > 1) {
            // A marker that stands alone has no length after it, so the next segment's marker is not read as one.
            const size_t last = scans.back().offset;
            const byte_vector temporary{0xFF, 0x01};
            const byte_vector marked = slice(file, 0, last) + temporary + slice(file, last);
            EXPECT_EQ(pixels_of(load_bytes(marked)), pixels_of(load_bytes(file)));
        }
    }
}

TEST(JpegInterchange, DjpegReadsEveryLayoutWeWrite) {
    const image photo = photo_image(131, 77);
    const image noise = noise_image(131, 77, 24);
    const auto expect_both_read = [](const byte_vector& file) {
        const pixel_grid pixels = witnessed(file);
        EXPECT_LE(largest_difference(pixels, colors_of(load_bytes(file))), 10);
        return pixels;
    };
    for (int32_t layout = 0; layout < 12; ++layout) {
        SCOPED_TRACE(layout);
        const scoped_control sampling(QM_CONTROL_JPEG_SAMPLING, layout);
        const scoped_control optimize(QM_CONTROL_JPEG_OPTIMIZE, layout % 2);
        QM_util_MMX_usage_set(1);
        EXPECT_GT(psnr(expect_both_read(saved(photo)), pixels_of(photo)), 30);

        const scoped_control quality(QM_CONTROL_JPEG_QUALITY, 10 * layout);
        QM_util_MMX_usage_set(0);
        EXPECT_EQ(expect_both_read(saved(noise, QM_COMPRESSION_PROGRESSIVE_JPEG)), expect_both_read(saved(noise)));
    }
}

TEST(JpegInterchange, StandardTablesAndCodedDataMatchJpegtran) {
    const byte_vector ours = saved(noise_image(128, 80, 24));
    const byte_vector recoded = run_tool("jpegtran", ours);
    const auto from_tables_on = [](const byte_vector& file) {
        return byte_vector(file.begin() + segments_of(file, dht).at(0).offset, file.end());
    };
    EXPECT_EQ(from_tables_on(ours), from_tables_on(recoded));
}

using samples = std::vector<uint32_t>;

/// A binary greymap of 16-bit samples, of which `bits` count.
byte_vector greymap(int32_t width, int32_t height, int bits, const pixel_function& level) {
    std::string text =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n" + std::to_string((1 << bits) - 1) + "\n";
    byte_vector file(text.begin(), text.end());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t sample = level(x, y);
            file.insert(file.end(), {static_cast<uint8_t>(sample >> 8), static_cast<uint8_t>(sample)});
        }
    }
    return file;
}

samples samples_of_greymap(const byte_vector& file) {
    std::istringstream in(std::string(file.begin(), file.end()));
    std::string magic;
    int32_t width = 0, height = 0;
    uint32_t most = 0;
    in >> magic >> width >> height >> most;
    in.get();
    samples found;
    for (int64_t i = 0; i < int64_t{width} * height; ++i) {
        const uint32_t high = in.get();
        found.push_back(most > 255 ? high << 8 | in.get() : high);
    }
    return found;
}

/// The reference codec of ITU-T T.81, which also codes what libjpeg-turbo leaves out: 12-bit and lossless frames. With
/// options it codes an anymap, else it decodes a stream; it tells them apart by their names.
byte_vector reference_codec(const std::string& options, const byte_vector& input) {
    const temporary_folder folder;
    const bool is_coding = !options.empty();
    const std::string from = folder / (is_coding ? "in.pnm" : "in.jpg");
    const std::string to = folder / (is_coding ? "out.jpg" : "out.pnm");
    write_file(from, input);
    run_tool("jpeg " + options + " " + from + " " + to + " >/dev/null");
    return read_file(to);
}

uint32_t largest_difference(const samples& a, const samples& b) {
    uint32_t largest = a.size() == b.size() ? 0 : UINT32_MAX;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        largest = std::max(largest, static_cast<uint32_t>(std::abs(static_cast<int64_t>(a[i]) - b[i])));
    }
    return largest;
}

TEST(JpegInterchange, TheReferenceCodecAgreesOnWideAndLosslessFrames) {
    const loaded_module module({.features = {gray16_feature()}});
    const auto noise = [](int bits) {
        return [=](int32_t x, int32_t y) {
            return static_cast<uint32_t>(x * 1777 + y * 3011 + x * y % 13) % 65536 >> (16 - bits);
        };
    };
    const auto smooth = [](int32_t x, int32_t y) { return static_cast<uint32_t>(1000 + 40 * x + 25 * y); };
    const auto samples_of = [](HQUIL image) { return pixels_of(image).values; };
    constexpr int32_t width = 37;
    constexpr int32_t height = 21;

    for (const int bits : {12, 16}) {
        SCOPED_TRACE(bits);
        const image source = wide_gray(width, height, (1U << bits) - 1, noise(bits));
        const byte_vector map = greymap(width, height, bits, noise(bits));
        // A restart after every line, since the reference codec also puts them inside a line.
        EXPECT_EQ(samples_of(load_bytes(reference_codec("-p -c -z 37", map))), samples_of(source));

        const scoped_control lossless(QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS);
        for (const int32_t predictor : {1, 4, 7}) {
            const scoped_control choice(QM_CONTROL_JPEG_PREDICTOR, predictor);
            EXPECT_EQ(samples_of_greymap(reference_codec("", saved(source))), samples_of(source));
        }
    }

    const image colors = noise_image(width, height, 24);
    EXPECT_EQ(pixels_of(load_bytes(reference_codec("-p -c -z 74", to_pnm(colors)))), pixels_of(colors));

    // The coarse 12-bit scale factors of the inverse transform cost tens of levels even on a smooth ramp.
    const image source = wide_gray(width, height, 0x0FFF, smooth);
    const byte_vector map = greymap(width, height, 12, smooth);
    const image sequential = load_bytes(reference_codec("-q 85", map));
    EXPECT_EQ(samples_of(load_bytes(reference_codec("-q 85 -v", map))), samples_of(sequential));
    EXPECT_LE(largest_difference(samples_of(sequential), samples_of(source)), 96U);
    for (const int32_t compression : {0, int32_t{QM_COMPRESSION_PROGRESSIVE_JPEG}}) {
        byte_vector file = saved(source, compression);
        // The reference codec does not take a 12-bit frame under the baseline marker, which the writer uses.
        if (compression == 0) file.at(segments_of(file, sof0).at(0).offset + 1) = sof0 + 1;
        EXPECT_LE(largest_difference(samples_of_greymap(reference_codec("", file)), samples_of(source)), 16U)
            << compression;
    }
}

TEST(JpegInterchange, FilesLoadAsMemoryDoes) {
    const temporary_folder folder;
    const byte_vector file = run_tool("cjpeg -quality 100 -progressive -restart 1", to_pnm(noise_image(300, 200, 24)));
    write_file(folder / "noise.jpg", file);
    image result;
    ASSERT_OK(QM_load_file((folder / "noise.jpg").c_str(), result.out()));
    EXPECT_EQ(pixels_of(result), pixels_of(load_bytes(file)));
}

}  // namespace
}  // namespace qm::test::jpeg
