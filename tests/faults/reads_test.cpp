// Files that the library reads but never writes, loaded and asked about while each allocation, read or progress call
// in turn goes wrong: the samples kept for the fuzzers, one folder per format, and small files made here for the
// codings that no writer of ours produces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "faults/sweep.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

/// A load writes nothing.
constexpr fault reading_faults[] = {fault::allocation, fault::read, fault::progress, fault::container};

/// Each run of a stop sweep decodes the page again up to the stop, so pages of more rows are not stopped at every
/// row: the larger Photo CD pages would take minutes, through the same lines as the smaller ones.
constexpr int32_t most_rows_stopped = 512;

uint32_t size_of(const byte_vector& bytes) { return static_cast<uint32_t>(bytes.size()); }

/// The geometry that headerless pixels are loaded with.
struct raw_layout {
    int32_t width = 0, height = 0, bits = 0;
    uint32_t byte_order = QM_LITTLE_ENDIAN;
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
};

/// A load under every fault either fails and hands out nothing, or gives the image of a plain load, or keeps what it
/// read with a warning after a failing read. Gives false where the plain load itself fails.
bool sweep_load(fault kind, const std::function<int32_t(HQUIL*)>& load) {
    image plain;
    if (load(plain.out()) != 0) return false;
    if (kind == fault::progress && plain.height() > most_rows_stopped) return true;
    // A warning's texts are copied into the error stack's own containers; where a copy finds no room the record goes
    // without it and the load stays whole, which a container sweep cannot tell from a failure said to be success.
    if (kind == fault::container && !warnings().empty()) return true;
    const pixel_grid expected = pixels_of(plain);
    image loaded;
    sweep(
        kind, [&] { return load(loaded.out()); },
        [&](const outcome& run) {
            if (run.result != 0) {
                EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
            } else if (!run.has_failed || warnings().empty()) {
                // Compared whole, as some pages are too large to print.
                EXPECT_TRUE(pixels_of(loaded) == expected) << "a load said it succeeded with pixels missing";
            }
            loaded = image();
        });
    return true;
}

/// The same for a question, which answers zeros after an error.
void sweep_question(fault kind, const std::function<int32_t(answer&)>& ask) {
    answer expected{};
    if (ask(expected) != 0) return;
    answer answers{};
    sweep(
        kind, [&] { return ask(answers); },
        [&](const outcome& run) {
            if (run.result != 0) {
                EXPECT_EQ(answers, answer{}) << "a failed question left an answer";
            } else if (!run.has_failed || warnings().empty()) {
                EXPECT_EQ(answers, expected) << "a question said it succeeded with another answer";
            }
        });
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
             return QM_load_raw_file(name.c_str(), 0, shape.width, shape.height, shape.bits, shape.byte_order,
                                     QM_COMPRESSION_NONE, out);
         },
         {}},
        {"load from memory",
         false,
         [&file, shape](HQUIL* out) {
             return QM_load_raw_mem(file.data(), size_of(file), shape.width, shape.height, shape.bits, shape.byte_order,
                                    QM_COMPRESSION_NONE, out);
         },
         {}},
    };
}

class reads : public testing::TestWithParam<fault> {
protected:
    /// Sweeps each reading that the fault reaches. Gives whether any load of an image succeeded without a fault.
    bool sweep_all(const std::vector<reading>& readings) {
        const fault kind = GetParam();
        bool loads = false;
        for (const reading& each : readings) {
            SCOPED_TRACE(each.what);
            if (!each.is_by_handle && !reaches_memory(kind)) continue;
            if (each.load) loads = sweep_load(kind, each.load) || loads;
            if (each.ask) sweep_question(kind, each.ask);
        }
        return loads;
    }

    /// Sweeps every way of reading the sample that its format has. Gives false where not one page loads.
    bool sweep_every_reading(const sample& each) {
        write_file(name, each.file);
        if (each.raw) return sweep_all(raw_readings(name, each.file, *each.raw));

        int32_t pages = 0;
        keeping_errors([&] { QM_page_count_get(name.c_str(), &pages); });
        // A damaged sample may lack a page; the others are swept all the same.
        bool loads = false;
        for (int32_t page = 1; page <= std::max(pages, 1); ++page) {
            SCOPED_TRACE(testing::Message() << "page " << page);
            loads = sweep_all(page_readings(name, each.file, page)) || loads;
        }
        sweep_all(file_readings(name, each.file));
        return loads;
    }

    temporary_folder folder;
    const std::string name = folder / "sample";
};

TEST_P(reads, every_fuzzer_sample) {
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

INSTANTIATE_TEST_SUITE_P(faults, reads, testing::ValuesIn(reading_faults),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
