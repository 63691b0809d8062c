// An add-on module under faults: loading and unloading it, its image control, and the saves and loads that go through
// the coders and the file format that it supplies. The module calls this program's copy of the library, so each
// allocation, read, write and progress call that it makes meets the failures as the library's own do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "faults/sweep.hpp"
#include "formats/ioca/segments.hpp"
#include "quillmark/module/ccitt.h"
#include "quillmark/module/filters.h"
#include "quillmark/module/image.h"
#include "quillmark/module/jpeg.h"
#include "quillmark/module/tiff.h"
#include "quillmark/pixels.h"
#include "support/modules.hpp"

namespace qm::test {
namespace {

// The program holds the library under its first names only, so the coders here call those.
int32_t push_error(int32_t code) { return QM_err_error_set(__FILE__, __LINE__, code, QM_LEVEL_ERROR, 0, 0, nullptr); }

uint32_t packed_row_size(const QM_DIB_header& header) {
    return (static_cast<uint32_t>(header.width) * header.bits + 7) / 8;
}

void invert(uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) bytes[i] ^= 0xFF;
}

/// A write that fell short, told once: a file's has been reported by the library, memory's has not.
void require_written(int32_t written, uint32_t count) {
    if (static_cast<uint32_t>(written) != count && QM_error_check() == 0) push_error(QM_ERR_FILE_WRITE);
}

// The coders' stand-in coding stores packed rows with every byte inverted; a JBIG file begins with a header that holds
// its size at bytes 4 and 8, big-endian, as a real one does. They work as a module's author would write them: their
// memory comes from the tag that they are given, and each stops at the first call that fails.
constexpr uint32_t jbig_header_size = 20;
const module_feature* jbig_feature = nullptr;

/// A TIFF page's decoder may look its tags up: they agree with what it was handed. The strip offsets are found by
/// their number, the compression by its place among the known tags.
bool tags_agree(const QM_TIF_info& page, uint32_t offset_count) {
    constexpr uint32_t strip_offsets = 273, compression_index = 6;
    uint32_t count = 0, size = 0, copied = 0;
    uint16_t compression = 0;
    const void* offsets = QPb_TIF_tag_data_get(&page, 0, strip_offsets, nullptr, &count, &size);
    return offsets && count == offset_count && size >= count * 2 &&
           QPb_TIF_tag_val_return(&page, compression_index, 0, &compression, sizeof compression, &copied) == 1 &&
           copied == sizeof compression && compression == page.compression;
}

int32_t QM_CALL decode(QM_IO_descriptor* io, intptr_t subject, uint32_t tag, const QM_DIB_header* header, intptr_t,
                       uint32_t base_offset, int32_t, int32_t, int32_t, int32_t, const uint16_t*, int32_t, int32_t,
                       uint32_t rows_per_strip, uint32_t, uint32_t, const uint32_t* offsets, const uint32_t*,
                       uint32_t offset_count) {
    if (subject == QM_COMPRESSION_JBIG) QPb_IO_seek(io, jbig_header_size, QM_SEEK_CURRENT);
    const bool is_tiff_page = offsets && offset_count > 0;
    if (is_tiff_page && !tags_agree(*reinterpret_cast<const QM_TIF_info*>(subject), offset_count))
        return push_error(QM_ERR_TIFF_TAG);
    const uint32_t size = packed_row_size(*header);
    auto* row = static_cast<uint8_t*>(QPb_VF_mem_alloc(tag, size));
    if (!row) return push_error(QM_ERR_NO_MEMORY);
    const uint32_t strip_rows = std::max(rows_per_strip, 1U);
    for (int32_t y = 0; y < header->height; ++y) {
        const uint32_t strip = static_cast<uint32_t>(y) / strip_rows;
        if (strip < offset_count && static_cast<uint32_t>(y) % strip_rows == 0)
            QPb_IO_seek(io, static_cast<int32_t>(base_offset + offsets[strip]), QM_SEEK_START);
        if (QPb_IO_read(io, row, static_cast<int32_t>(size)) != static_cast<int32_t>(size))
            return push_error(QM_ERR_PIXELS_READ);
        invert(row, size);
        if (QPb_IO_raster_set(io, row, y, size) != 0) break;
    }
    return QM_error_check();
}

int32_t QM_CALL encode_strip(QM_IO_descriptor* io, uint32_t tag, uint8_t* data, uint32_t* size) {
    auto* coded = static_cast<uint8_t*>(QPb_VF_mem_alloc(tag, *size));
    if (!coded) return push_error(QM_ERR_NO_MEMORY);
    std::copy_n(data, *size, coded);
    invert(coded, *size);
    const int32_t written = QPb_IO_write(io, coded, static_cast<int32_t>(*size));
    require_written(written, *size);
    *size = static_cast<uint32_t>(std::max(written, 0));
    return QM_error_check();
}

int32_t QM_CALL encode_rows(QM_IO_descriptor* io, uint32_t tag, uint8_t*, uint32_t*) {
    const auto& given = *static_cast<const QM_JBIG_parameters*>(jbig_feature->coder_parameters);
    std::array<uint8_t, jbig_header_size> header{};
    const uint32_t fields[] = {given.options[0], static_cast<uint32_t>(given.width),
                               static_cast<uint32_t>(given.height), static_cast<uint32_t>(given.stripe_height),
                               static_cast<uint32_t>(given.bits)};
    for (size_t i = 0; i < std::size(fields); ++i) {
        for (size_t byte = 0; byte < 4; ++byte)
            header[i * 4 + byte] = static_cast<uint8_t>(fields[i] >> (24 - 8 * byte));
    }
    require_written(QPb_IO_write(io, header.data(), static_cast<int32_t>(header.size())), header.size());

    QM_DIB_header shape;
    QPb_DIB_init(&shape, given.width, given.height, given.bits, QM_STORAGE_PLAIN, 0, 0);
    const uint32_t size = packed_row_size(shape);
    auto* row = static_cast<uint8_t*>(QPb_VF_mem_alloc(tag, size));
    if (!row) return push_error(QM_ERR_NO_MEMORY);
    for (int32_t y = 0; y < given.height && QM_error_check() == 0; ++y) {
        if (QPb_IO_raster_get(io, row, y, size) != 0) break;
        invert(row, size);
        require_written(QPb_IO_write(io, row, static_cast<int32_t>(size)), size);
    }
    return QM_error_check();
}

constexpr int32_t sample_control = 256 + sample_format;
constexpr int32_t sample_control_default = 3;

/// Coders for LZW and JBIG both ways and for ABIC one way.
std::vector<module_feature> coders_offered() {
    return {coder_feature(QM_COMPRESSION_LZW, as_function(encode_strip), as_function(decode)),
            coder_feature(QM_COMPRESSION_JBIG, as_function(encode_rows), as_function(decode)),
            coder_feature(QM_COMPRESSION_ABIC, nullptr, as_function(decode))};
}

/// The test module's own file format, with an image control. It has no query function, so that the lists of formats
/// fail while it is loaded: those are made with the coders alone.
module_feature format_offered() {
    module_feature format = sample_feature();
    format.controls = {{sample_control, sample_control_default}};
    return format;
}

/// A module's file, loaded for the life of the object, from this program's build of the test module.
class offering_module {
public:
    explicit offering_module(std::vector<module_feature> features, const std::string& file_name = "addon.dll")
        : module_(
              {.features = std::move(features), .texts = {"Stand-in coders", "For the sweeps"}, .numbers = {1, 2, 3}},
              file_name, HOSTED_MODULE) {
        EXPECT_OK(module_.load_result);
        for (const module_feature& each : module_.description.features) {
            if (each.kind == QM_FEATURE_CODER && each.numbers.at(QM_ITEM_COMPRESSION_ID) == QM_COMPRESSION_JBIG)
                jbig_feature = &each;
        }
    }
    loaded_module& loaded() { return module_; }

private:
    loaded_module module_;
};

std::vector<module_feature> everything_offered() {
    std::vector<module_feature> features = coders_offered();
    features.insert(features.begin(), format_offered());
    return features;
}

/// What a loaded module adds to what the library tells its callers.
struct offer {
    bool has_format = false;
    codes tiff_compressions, jbig_compressions;
    int32_t control = 0;
    std::string texts;
    std::array<int32_t, 3> numbers{};
    int32_t module_count = 0;
    bool operator==(const offer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const offer& shown) {
    return out << shown.module_count << " modules, " << (shown.has_format ? "with" : "without") << " the format, "
               << shown.texts;
}

offer offer_seen(const std::string& path) {
    offer seen;
    seen.has_format = QPb_QPr_ext_filter_search(sample_format) >= 0;
    seen.tiff_compressions = compressions_of(QM_FORMAT_TIFF, 8);
    seen.jbig_compressions = compressions_of(QM_FORMAT_JBIG, 1);
    keeping_errors([&] { QM_image_control_get(sample_control, &seen.control); });
    std::array<char, 40> first{}, second{};
    keeping_errors([&] {
        QM_ext_info_get(path.c_str(), first.data(), first.size(), second.data(), second.size(), &seen.numbers[0],
                        &seen.numbers[1], &seen.numbers[2]);
    });
    seen.texts = std::string(first.data()) + "|" + second.data();
    std::array<char, 260> name{};
    int32_t found = 0;
    EXPECT_OK(QM_ext_find_first(name.data(), name.size(), &found));
    for (; found; ++seen.module_count) EXPECT_OK(QM_ext_find_next(name.data(), name.size(), &found));
    return seen;
}

TEST(ModuleLoading, AFailedLoadOrUnloadLeavesTheLibraryAsItWas) {
    offering_module offering(everything_offered());
    loaded_module& module = offering.loaded();
    const offer loaded = offer_seen(module.path);
    ASSERT_EQ(loaded.module_count, 1);
    ASSERT_OK(QM_ext_unload(module.path.c_str()));
    const offer unloaded = offer_seen(module.path);
    ASSERT_EQ(unloaded.module_count, 0);

    // The library loads a module by the system's means, with no progress calls: only memory faults reach it. The
    // module finds its description here when it is attached; the test allocates nothing while a run is armed.
    ASSERT_OK(QPb_VF_inst_data_insert(module_description_slot, &module.description));
    std::vector<int32_t>& reasons = module.description.reasons;
    reasons.reserve(4);
    const auto& path = module.path;
    for (const fault kind : memory_faults) {
        SCOPED_TRACE(testing::Message() << kind);
        const int32_t failed_loads = sweep(
            kind,
            [&] {
                reasons.clear();
                return QM_ext_load(path.c_str(), "", "");
            },
            [&](const outcome& run) {
                if (!run.has_failed) {
                    EXPECT_EQ(offer_seen(path), loaded) << "the load that met no failure differs";
                    return;
                }
                EXPECT_EQ(offer_seen(path), unloaded) << "a failed load left some of the module behind";
                if (!reasons.empty()) {
                    EXPECT_EQ(reasons, (std::vector<int32_t>{QM_MODULE_ATTACH, QM_MODULE_DETACH}));
                }
            });
        EXPECT_GT(failed_loads, 0);
        sweep(
            kind,
            [&] {
                reasons.clear();
                return QM_ext_unload(path.c_str());
            },
            [&](const outcome& run) {
                EXPECT_EQ(offer_seen(path), run.has_failed ? loaded : unloaded);
                if (!run.has_failed) {
                    EXPECT_EQ(reasons, std::vector<int32_t>{QM_MODULE_DETACH});
                }
            });
        if (testing::Test::HasFatalFailure()) break;
    }
    EXPECT_OK(QPb_VF_inst_data_remove(module_description_slot));
}

TEST(ModuleLoading, ItsImageControlKeepsItsValueUnderFaults) {
    offering_module offering({format_offered()});
    for (const fault kind : memory_faults) {
        SCOPED_TRACE(testing::Message() << kind);
        int32_t value = 0;
        sweep(
            kind, [&] { return QM_image_control_set(sample_control, 9); },
            [&](const outcome& run) {
                EXPECT_OK(QM_image_control_get(sample_control, &value));
                EXPECT_EQ(value, run.has_failed ? sample_control_default : 9);
                EXPECT_OK(QM_image_control_set(sample_control, sample_control_default));
            });
        sweep(
            kind, [&] { return QM_image_control_get(sample_control, &value); },
            [&](const outcome& run) {
                if (!run.has_failed) {
                    EXPECT_EQ(value, sample_control_default);
                }
            });
    }
}

bool is_same(const coding& one, const coding& other) {
    return one.format == other.format && one.compression == other.compression && one.kind.bits == other.kind.bits &&
           one.kind.storage == other.kind.storage;
}

/// The codings that the library writes only while the coders are loaded, and the module's format.
const std::vector<coding>& module_codings() {
    static const std::vector<coding> codings = [] {
        const std::vector<coding> built_in = every_saved_coding();
        const offering_module offering(coders_offered());
        std::vector<coding> added = every_saved_coding();
        std::erase_if(added, [&](const coding& each) {
            return std::ranges::any_of(built_in, [&](const coding& known) { return is_same(known, each); });
        });
        for (const form& kind : swept_forms()) added.push_back({sample_format, QM_COMPRESSION_NONE, kind});
        return added;
    }();
    return codings;
}

uint32_t size_of(const byte_vector& bytes) { return static_cast<uint32_t>(bytes.size()); }

class ModuleCoding : public testing::TestWithParam<fault> {
protected:
    const std::vector<coding>& codings = module_codings();
    offering_module coders{coders_offered()};
    offering_module format{{format_offered()}, "format.dll"};
    temporary_folder folder;
    const std::string name = folder / "picture";
};

TEST(ModuleCodings, ComeFromEachOfItsCodersAndItsFormat) {
    const auto has = [](uint32_t format, int32_t compression) {
        return std::ranges::any_of(module_codings(), [&](const coding& each) {
            return each.format == format && each.compression == compression;
        });
    };
    EXPECT_TRUE(has(QM_FORMAT_TIFF, QM_COMPRESSION_LZW));
    EXPECT_TRUE(has(QM_FORMAT_JBIG, QM_COMPRESSION_JBIG));
    EXPECT_TRUE(has(sample_format, QM_COMPRESSION_NONE));
}

/// TIFF files hold the time of the save, so two may differ in it alone.
void expect_same_file(const byte_vector& saved, const byte_vector& expected) {
    if (saved == expected || !load_errors(expected).empty()) {
        EXPECT_EQ(saved, expected) << "the save that met no failure differs";
        return;
    }
    EXPECT_EQ(pixels_of(load_bytes(saved)), pixels_of(load_bytes(expected))) << "the save that met no failure differs";
}

TEST_P(ModuleCoding, ASaveFailsCleanlyAndKeepsTheImage) {
    const fault kind = GetParam();
    for (const coding& each : codings) {
        SCOPED_TRACE(testing::Message() << each);
        const image source = banded_picture(each.kind);
        const pixel_grid before = pixels_of(source);
        const byte_vector expected = save_bytes(source, each.save_code());
        sweep(
            kind, [&] { return QM_fltr_save_file(source, name.c_str(), each.save_code(), 1, 1); },
            [&](const outcome& run) {
                EXPECT_EQ(pixels_of(source), before) << "the failed save changed its image";
                if (!run.has_failed) expect_same_file(read_file(name), expected);
            });
        if (reaches_memory(kind)) {
            byte_vector memory(expected.size() * 2);
            uint32_t used = 0;
            sweep(
                kind,
                [&] { return QM_save_mem(source, memory.data(), 0, size_of(memory), 1, 1, each.save_code(), &used); },
                [&](const outcome& run) {
                    if (!run.has_failed) expect_same_file(slice(memory, 0, used), expected);
                });
        }
        if (HasFatalFailure()) return;
    }
}

/// A TIFF file of JBIG strips, which the library reads but does not write: the module's LZW strips, which the stand-in
/// coding stores alike, renamed in the directory. Each entry of 12 bytes begins with its tag and holds a short value in
/// its last 4 bytes; the file is little-endian.
byte_vector tiff_with_jbig_strips() {
    constexpr uint16_t compression_tag = 259, jbig_strips = 32780;
    byte_vector file = save_bytes(banded_picture(1), QM_SAVE_FORMAT(QM_FORMAT_TIFF, QM_COMPRESSION_LZW));
    const auto number_at = [&](size_t at, size_t size) {
        uint32_t number = 0;
        for (size_t i = size; i-- > 0;) number = number << 8 | file.at(at + i);
        return number;
    };
    const uint32_t directory = number_at(4, 4);
    for (uint32_t entry = 0; entry < number_at(directory, 2); ++entry) {
        const size_t at = directory + 2 + size_t{entry} * 12;
        if (number_at(at, 2) != compression_tag) continue;
        file.at(at + 8) = jbig_strips & 0xFF;
        file.at(at + 9) = jbig_strips >> 8;
    }
    return file;
}

/// The code of ABIC's bi-level coding in an image segment.
constexpr uint8_t abic_encoding = 8;

/// The files that a load reads through the module: those of its codings that detection finds, and one of JBIG strips.
std::vector<std::pair<std::string, byte_vector>> files_to_load(const std::vector<coding>& codings) {
    std::vector<std::pair<std::string, byte_vector>> files;
    for (const coding& each : codings) {
        byte_vector file = save_bytes(banded_picture(each.kind), each.save_code());
        if (load_errors(file).empty()) files.emplace_back(testing::PrintToString(each), std::move(file));
    }
    files.emplace_back("JBIG strips of a TIFF file", tiff_with_jbig_strips());

    // ABIC data in an image segment, alone and in a document, cut into pieces with other fields between them.
    const byte_vector abic_segment = segment(segment_start(8, 3, {abic_encoding, 1}), {0x3F, 0xA5, 0x0F}, 2);
    files.emplace_back("ABIC data in an image segment", abic_segment);
    files.emplace_back("ABIC data in a document", document({abic_segment}, 7));
    return files;
}

// Bare data, which detection cannot find, is loaded by the test below.
TEST_P(ModuleCoding, ALoadFailsCleanlyAndHandsOutNoHalfImage) {
    const fault kind = GetParam();
    if (kind == fault::write) GTEST_SKIP() << "a load writes nothing";
    for (const auto& [shown, file] : files_to_load(codings)) {
        SCOPED_TRACE(shown);
        sweep_load(kind, name, file);
        if (HasFatalFailure()) return;
    }
}

/// Data without a header, loaded by its coding and size: JBIG as the module's encoder wrote it, and ABIC, which has a
/// decoder only, as the stand-in coding stores it.
struct bare_data {
    int32_t compression, width, height, bits;
    byte_vector data;
};

std::vector<bare_data> bare_data_cases() {
    std::vector<bare_data> cases{{QM_COMPRESSION_ABIC_BITONAL, 12, 7, 1, {}}, {QM_COMPRESSION_ABIC_GRAY, 12, 7, 4, {}}};
    for (bare_data& each : cases) {
        each.data.resize(static_cast<size_t>((each.width * each.bits + 7) / 8 * each.height));
        for (size_t i = 0; i < each.data.size(); ++i) each.data[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    cases.push_back({QM_COMPRESSION_JBIG, 0, 0, 1, save_bytes(banded_picture(1), QM_FORMAT_JBIG)});
    return cases;
}

TEST_P(ModuleCoding, BareDataLoadsWholeOrNotAtAll) {
    const fault kind = GetParam();
    if (!reaches_memory(kind)) GTEST_SKIP() << "bare data is loaded from memory";
    for (const bare_data& each : bare_data_cases()) {
        SCOPED_TRACE(testing::Message() << "compression " << each.compression);
        const auto load = [&](image& loaded) {
            return QM_load_raw_mem(each.data.data(), size_of(each.data), each.width, each.height, each.bits, 0,
                                   each.compression, loaded.out());
        };
        image plain;
        ASSERT_OK(load(plain));
        const pixel_grid expected = pixels_of(plain);

        image loaded;
        sweep(
            kind, [&] { return load(loaded); },
            [&](const outcome& run) {
                if (run.has_failed) {
                    EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
                } else {
                    EXPECT_EQ(pixels_of(loaded), expected);
                }
                loaded = image();
            });
        if (HasFatalFailure()) return;
    }
}

// The module's format counts the new page before writing it: after a failure the library must take the file, or the
// caller's memory, back to the pages it had.
TEST_P(ModuleCoding, AddingAPageOfTheModulesFormatKeepsThoseBefore) {
    const fault kind = GetParam();
    constexpr auto code = static_cast<uint32_t>(sample_format);
    ASSERT_OK(QM_fltr_save_file(banded_picture(8), name.c_str(), code, 1, 1));
    ASSERT_OK(QM_fltr_save_file(noise_image(24, 20, 8, 4), name.c_str(), code, 0, 0));
    const byte_vector original = read_file(name);
    const std::vector<pixel_grid> before = pages_of(name);
    ASSERT_EQ(before.size(), 2U);

    const image added = noise_image(24, 20, 8, 5);
    sweep_page_added(kind, name, code, added);

    if (reaches_memory(kind)) {
        byte_vector memory(original.size() * 3);
        uint32_t used = 0;
        sweep(
            kind,
            [&] {
                std::ranges::copy(original, memory.begin());
                return QM_save_mem(added, memory.data(), size_of(original), size_of(memory), 0, 1, code, &used);
            },
            [&](const outcome& run) {
                if (run.has_failed) {
                    EXPECT_EQ(slice(memory, 0, original.size()), original) << "a failed save changed the pages";
                    return;
                }
                write_file(name, slice(memory, 0, used));
                std::vector<pixel_grid> after = pages_of(name);
                ASSERT_EQ(after.size(), 3U);
                EXPECT_EQ(after.back(), pixels_of(added));
                after.pop_back();
                EXPECT_EQ(after, before);
            });
    }

    write_file(name, original);
    image loaded;
    sweep(
        kind, [&] { return QM_fltr_load_file(name.c_str(), 2, loaded.out()); },
        [&](const outcome& run) {
            if (run.result != 0) {
                EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
            } else if (!run.has_failed || warnings().empty()) {
                EXPECT_EQ(pixels_of(loaded), before[1]);
            }
            loaded = image();
        });
}

INSTANTIATE_TEST_SUITE_P(Faults, ModuleCoding, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

// The services that a module's own code calls straight, with a descriptor that it sets up itself. A read into an image
// through the load callbacks may leave a part of one behind when it fails: the load that called the module deletes it,
// as the test does here.

/// An image as a writer finds it behind the descriptor's save callbacks: its header and its packed rows, taken before
/// the sweep so that fetching them meets none of its failures.
class presented_image {
public:
    explicit presented_image(HQUIL source) {
        QM_DIB_header* block = nullptr;
        EXPECT_OK(QM_image_DIB_pntr_get(source, &block));
        header_ = *block;
        EXPECT_OK(QM_DIB_raster_size_get(source, QM_PIXELS_PACKED, &row_size_));
        rows_.resize(size_t{row_size_} * static_cast<size_t>(header_.height));
        for (int32_t y = 0; y < header_.height; ++y)
            EXPECT_OK(QM_DIB_raster_get(source, y, rows_.data() + size_t{row_size_} * y, QM_PIXELS_PACKED));
    }

    void present(QM_IO_descriptor& io) {
        io.DIB_get = header_of;
        io.row_get = row_of;
        io.DIB_get_context = io.row_get_context = this;
        io.attribute_get = nullptr;
    }
    const QM_DIB_header& header() const { return header_; }

private:
    static int32_t QM_CALL header_of(void* user, QM_DIB_header* header, QM_palette_entry*) {
        *header = static_cast<presented_image*>(user)->header_;
        return 0;
    }
    static int32_t QM_CALL row_of(void* user, uint8_t* row, int32_t y, uint32_t size) {
        const auto& self = *static_cast<presented_image*>(user);
        std::copy_n(self.rows_.begin() + static_cast<ptrdiff_t>(size_t{self.row_size_} * y),
                    std::min(size, self.row_size_), row);
        return 0;
    }

    QM_DIB_header header_{};
    uint32_t row_size_ = 0;
    byte_vector rows_;
};

/// The stream of a descriptor that a module sets up: memory, or a file by name.
enum class stream_kind { memory, file };

/// Makes `io` a fresh copy of the process's descriptor, which the sweep's file functions have reached, on `memory`
/// (of which `used` bytes hold data) or on the file `name`; runs `code` and closes the file. A write starts a new file.
/// The services leave the error stack to the export that called the module, so each run starts it empty, as that would.
template <typename Code>
int32_t on_stream(QM_IO_descriptor& io, stream_kind kind, const std::string& name, byte_vector& memory, uint32_t used,
                  uint32_t access, Code code) {
    QM_error_clear();
    QPb_IO_inst_lookup(&io);
    if (kind == stream_kind::memory) {
        QPb_IO_mem_IO_set(&io, memory.data(), size_of(memory), used);
        return code();
    }
    if (access == QM_ACCESS_WRITE) std::remove(name.c_str());
    if (QPb_IO_open(&io, name.c_str(), access) == QM_NO_FILE) return QM_error_check();
    const int32_t result = code();
    QPb_IO_close(&io);
    return result;
}

/// The streams that a fault reaches: the I/O faults a file alone.
std::vector<stream_kind> streams_reached(fault kind) {
    if (!reaches_memory(kind)) return {stream_kind::file};
    return {stream_kind::memory, stream_kind::file};
}

/// What the stream holds after a write: the file, or the memory up to the furthest byte written.
byte_vector written(stream_kind kind, const std::string& name, QM_IO_descriptor& io, const byte_vector& memory) {
    if (kind == stream_kind::file) return read_file(name);
    return slice(memory, 0, QPb_IO_mem_file_size_get(&io));
}

QM_JPG_option_block jpeg_options() {
    QM_JPG_option_block options{};
    EXPECT_EQ(QPb_QPr_filter_image_flags_get(QPb_QPr_filter_search(QM_FORMAT_JPEG), &options), 1);
    return options;
}

class ModuleService : public testing::TestWithParam<fault> {
protected:
    temporary_folder folder;
    const std::string name = folder / "stream";
};

TEST_P(ModuleService, TheJpegWriterWritesAWholeStreamOrReportsItsFailure) {
    const fault kind = GetParam();
    if (kind == fault::read || kind == fault::progress)
        GTEST_SKIP() << "the rows come from the module, which reads none";
    const image source = banded_picture(24);
    presented_image presented(source);
    byte_vector memory(64 * 1024);
    QM_IO_descriptor io;
    const QM_JPG_option_block given = jpeg_options();
    const auto write = [&](stream_kind stream) {
        return on_stream(io, stream, name, memory, 0, QM_ACCESS_WRITE, [&] {
            presented.present(io);
            QM_JPG_option_block options = given;
            return QPb_JPG_write(&io, &options, 1, 1, 0);
        });
    };
    ASSERT_OK(write(stream_kind::memory));
    const byte_vector plain = written(stream_kind::memory, name, io, memory);
    EXPECT_EQ(pixels_of(load_bytes(plain)), pixels_of(load_bytes(save_bytes(source, QM_FORMAT_JPEG))))
        << "the module's stream differs from the library's own save";

    for (const stream_kind stream : streams_reached(kind)) {
        SCOPED_TRACE(stream == stream_kind::memory ? "into memory" : "into a file");
        sweep(
            kind, [&] { return write(stream); },
            [&](const outcome& run) {
                if (!run.has_failed) {
                    EXPECT_EQ(written(stream, name, io, memory), plain);
                } else if (stream == stream_kind::memory) {
                    EXPECT_EQ(QPb_IO_tell(&io), 0) << "a failed write left the stream elsewhere";
                }
            });
    }
}

TEST_P(ModuleService, TheJpegReaderHandsOutAWholeImageOrNone) {
    const fault kind = GetParam();
    if (kind == fault::write) GTEST_SKIP() << "a read writes nothing";
    byte_vector file = save_bytes(noise_image(40, 30, 24), QM_FORMAT_JPEG);
    const pixel_grid expected = pixels_of(load_bytes(file));
    write_file(name, file);

    image loaded;
    const QM_JPG_option_block options = jpeg_options();
    QM_IO_descriptor io;
    const auto read = [&](stream_kind stream) {
        return on_stream(io, stream, name, file, size_of(file), QM_ACCESS_READ, [&] {
            HQUIL* target = loaded.out();
            QM_load_CB_data block;
            QPb_QPr_load_CB_data_init(target, &io, &block);
            io.DIB_create_context = io.row_set_context = io.alpha_create_context = io.alpha_row_set_context = &block;
            io.attribute_set_context = target;
            return QPb_JPG_read(&io, &options, 1, 1);
        });
    };
    for (const stream_kind stream : streams_reached(kind)) {
        SCOPED_TRACE(stream == stream_kind::memory ? "from memory" : "from a file");
        sweep(
            kind, [&] { return read(stream); },
            [&](const outcome& run) {
                if (!run.has_failed) {
                    EXPECT_EQ(pixels_of(loaded), expected);
                } else if (stream == stream_kind::memory) {
                    EXPECT_EQ(QPb_IO_tell(&io), 0) << "a failed read left the stream elsewhere";
                }
                loaded = image();
            });
    }
}

/// A fax encoder of the module interface, and the compression by which the library's raw fax loader reads it. The
/// pictures' palettes make index 1 white.
struct fax_encoder {
    const char* shown;
    int32_t compression;
    int32_t (*encode)(QM_IO_descriptor& io, uint32_t tag, const QM_DIB_header& header);
};

constexpr fax_encoder fax_encoders[] = {
    {"one-dimensional", QM_COMPRESSION_G3,
     [](QM_IO_descriptor& io, uint32_t tag, const QM_DIB_header& header) {
         return WriteG3_1D(&io, tag, &header, 1, QM_CCITT_1D, 1, header.height, 0, 0, 0, 1);
     }},
    {"Group 4", QM_COMPRESSION_G4,
     [](QM_IO_descriptor& io, uint32_t tag, const QM_DIB_header& header) {
         return WriteG4(&io, tag, &header, 1, QM_CCITT_G4, 1, header.height, 0);
     }},
};

TEST_P(ModuleService, TheFaxEncodersWriteWholePagesOrReportTheirFailure) {
    const fault kind = GetParam();
    if (kind == fault::read || kind == fault::progress)
        GTEST_SKIP() << "the rows come from the module, which reads none";
    const image source = banded_picture(1);
    presented_image presented(source);
    const QM_DIB_header& header = presented.header();
    byte_vector memory(4096);
    QM_IO_descriptor io;
    for (const fax_encoder& encoder : fax_encoders) {
        SCOPED_TRACE(encoder.shown);
        const auto write = [&](stream_kind stream) {
            return on_stream(io, stream, name, memory, 0, QM_ACCESS_WRITE, [&] {
                presented.present(io);
                return encoder.encode(io, QPb_VF_mem_unique_tag_get(), header);
            });
        };
        ASSERT_OK(write(stream_kind::memory));
        const byte_vector plain = written(stream_kind::memory, name, io, memory);
        image decoded;
        ASSERT_OK(QM_load_CCITT_mem(plain.data(), size_of(plain), header.width, header.height, encoder.compression, 1,
                                    decoded.out()));
        EXPECT_EQ(pixels_of(decoded), pixels_of(source)) << "the library's own decoder reads another page";

        for (const stream_kind stream : streams_reached(kind)) {
            SCOPED_TRACE(stream == stream_kind::memory ? "into memory" : "into a file");
            sweep(
                kind, [&] { return write(stream); },
                [&](const outcome& run) {
                    if (!run.has_failed) {
                        EXPECT_EQ(written(stream, name, io, memory), plain);
                    }
                });
        }
    }
}

TEST_P(ModuleService, TheBufferedWriterWritesEverythingOrReportsItsFailure) {
    const fault kind = GetParam();
    if (kind == fault::read || kind == fault::progress)
        GTEST_SKIP() << "the writer reads nothing and reports no progress";
    byte_vector bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    byte_vector memory(1024);
    QM_IO_descriptor io;
    for (const stream_kind stream : streams_reached(kind)) {
        SCOPED_TRACE(stream == stream_kind::memory ? "into memory" : "into a file");
        sweep(
            kind,
            [&] {
                return on_stream(io, stream, name, memory, 0, QM_ACCESS_WRITE, [&] {
                    const uint32_t tag = QPb_VF_mem_unique_tag_get();
                    QM_IOb out;
                    if (QPb_IOb_init(&io, tag, &out, 64, QM_IOB_WRITE) != 0) return QM_error_check();
                    bool is_whole = true;
                    for (size_t at = 0; at < bytes.size() && is_whole; at += 50)
                        is_whole = QPb_IOb_write(&out, bytes.data() + at, 50) == 1;
                    QPb_IOb_done(&out);
                    if (!is_whole && QM_error_check() == 0) push_error(QM_ERR_FILE_WRITE);
                    return QM_error_check();
                });
            },
            [&](const outcome& run) {
                if (!run.has_failed) {
                    EXPECT_EQ(written(stream, name, io, memory), bytes);
                }
            });
    }
}

// Memory too small for the stream takes a short write silently; the writers above must not.
TEST(ModuleServices, ReportMemoryTooSmallForTheirStream) {
    const image picture = banded_picture(24), page = banded_picture(1);
    presented_image presented_picture(picture), presented_page(page);
    const QM_JPG_option_block given = jpeg_options();
    byte_vector memory(40);
    const byte_vector bytes(60, 0x5A);
    struct writer {
        const char* shown;
        std::function<int32_t(QM_IO_descriptor&)> write;
        int32_t code;  ///< what it reports: its own stage that fell short, or the stream's end for the buffer
    };
    const writer writers[] = {
        {"JPEG",
         [&](QM_IO_descriptor& io) {
             presented_picture.present(io);
             QM_JPG_option_block options = given;
             return QPb_JPG_write(&io, &options, 1, 1, 0);
         },
         QM_ERR_HEADER_WRITE},
        {"one-dimensional fax",
         [&](QM_IO_descriptor& io) {
             presented_page.present(io);
             return fax_encoders[0].encode(io, QPb_VF_mem_unique_tag_get(), presented_page.header());
         },
         QM_ERR_PIXELS_WRITE},
        {"Group 4 fax",
         [&](QM_IO_descriptor& io) {
             presented_page.present(io);
             return fax_encoders[1].encode(io, QPb_VF_mem_unique_tag_get(), presented_page.header());
         },
         QM_ERR_PIXELS_WRITE},
        {"buffered",
         [&](QM_IO_descriptor& io) {
             QM_IOb out;
             if (QPb_IOb_init(&io, QPb_VF_mem_unique_tag_get(), &out, 64, QM_IOB_WRITE) != 0) return QM_error_check();
             // It fits the buffer, so that only the last write, when the record ends, meets the end of the memory.
             EXPECT_EQ(QPb_IOb_write(&out, bytes.data(), 60), 1);
             return QPb_IOb_done(&out);
         },
         QM_ERR_FILE_WRITE},
    };
    for (const auto& [shown, write, code] : writers) {
        SCOPED_TRACE(shown);
        QM_IO_descriptor io;
        EXPECT_ERROR(on_stream(io, stream_kind::memory, "", memory, 0, QM_ACCESS_WRITE, [&] { return write(io); }),
                     code);
    }
}

TEST_P(ModuleService, ABitmapBlockIsAllocatedWholeOrNotAtAll) {
    const fault kind = GetParam();
    if (!reaches_memory(kind) || kind == fault::progress) GTEST_SKIP() << "an allocation meets only memory faults";
    const image target = banded_picture(8);
    const std::array<QM_palette_entry, 256> palette{};
    struct allocation {
        const char* shown;
        int32_t bits;
        uint32_t storage;
        bool by_values;
    };
    constexpr allocation allocations[] = {
        {"1 bit, from a header", 1, QM_STORAGE_PLAIN, false},
        {"8 bits, from a header", 8, QM_STORAGE_PLAIN, false},
        {"1 bit in run lists, from values", 1, QM_STORAGE_RUNS, true},
        {"24 bits, from values", 24, QM_STORAGE_PLAIN, true},
    };
    for (const allocation& each : allocations) {
        SCOPED_TRACE(each.shown);
        QM_DIB_header wanted;
        QPb_DIB_init(&wanted, 30, 12, each.bits, each.storage, 2835, 2835);
        QM_DIB_header* block = nullptr;
        sweep(
            kind,
            [&] {
                QM_error_clear();
                block = each.by_values ? QPb_IP_allocate_dest_DIB(target, palette.data(), 30, 12, each.bits,
                                                                  each.storage, 2835, 2835)
                                       : QPb_DIB_alloc(target, &wanted, palette.data());
                return QM_error_check();
            },
            [&](const outcome& run) {
                if (run.has_failed) {
                    EXPECT_EQ(block, nullptr) << "a failed allocation handed out a block";
                } else {
                    ASSERT_NE(block, nullptr);
                    EXPECT_EQ(block->width, 30);
                    EXPECT_EQ(block->bits, each.bits);
                    EXPECT_EQ(block->storage,
                              each.bits == 1 && !each.by_values ? uint32_t{QM_STORAGE_RUNS} : each.storage);
                }
                QM_error_clear();
                if (block) {
                    EXPECT_OK(QPb_DIB_free(block, target));
                }
                block = nullptr;
            });
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ModuleService, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

}  // namespace
}  // namespace qm::test
