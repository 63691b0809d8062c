/*
 * Runs batch conversions between two temporary folders and checks the returned error, the files
 * written and the log. The fixture fills the source folder with good, damaged and misleading
 * entries, and each test picks patterns, format and naming through one helper. Target folder and
 * log path are members that the helper reads at each call, so a test changes them before
 * converting. Expected and actual log lines are both put in lower case before they are compared.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "pipeline/scripted_filter.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

std::string joined(const std::string& folder, std::string_view name) {
    return (std::filesystem::path(folder) / name).string();
}

/// Windows lists source paths in lower case.
std::string folded(std::string text) {
    // The parameter is unsigned because std::tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char letter) { return std::tolower(letter); });
    return text;
}

class Batch : public testing::Test {
protected:
    Batch() {
        // Three pages told apart by their widths, a bitmap, a damaged file and a folder that the patterns match.
        for (const int32_t width : {4, 5, 6}) {
            // All three saves name the same file, so the fixture relies on a TIFF save adding a
            // page to an existing file.
            EXPECT_OK(QM_save_file(noise_image(width, 3, 24), (in_ / "a.tif").c_str(), QM_FORMAT_TIFF));
        }
        EXPECT_OK(QM_save_file(noise_image(7, 2, 8), (in_ / "b.bmp").c_str(), QM_FORMAT_BMP));
        // The first bytes are the signature of a little-endian TIFF, so the file is taken for one
        // and fails only when its header is read.
        write_file(in_ / "c.tif", bytes_of("II*\0damaged"));
        std::filesystem::create_directory(in_ / "d.bmp");
    }

    int32_t convert(uint32_t format, const std::string& patterns = "*.tif;*.bmp", uint32_t naming = 0) {
        const QM_image_batch_source source{in_.path().c_str(), patterns.c_str()};
        const QM_image_batch_target target{target_.c_str(), naming, format};
        return QM_image_batch_convert(&source, &target, log_.c_str());
    }

    std::vector<std::string> log_lines() const {
        std::ifstream log(log_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) lines.push_back(folded(line));
        return lines;
    }

    static int32_t page_count(const std::string& name) {
        int32_t count = 0;
        EXPECT_OK(QM_page_count_get(name.c_str(), &count));
        return count;
    }

    temporary_folder in_, out_;
    // Neither of the two folder levels exists yet, so the conversion has to create both. The
    // initialiser uses out_, which must therefore be declared earlier.
    std::string target_ = joined(out_ / "converted", "twice");
    std::string log_ = out_ / "batch.log";
};

TEST_F(Batch, ConvertsEveryPageAndLogsItGoingOnAfterADamagedFile) {
    // The damaged file's errors count in the result, but it gets no line.
    EXPECT_ERROR(convert(QM_FORMAT_BMP), QM_ERR_HEADER_READ);

    image last_page;
    ASSERT_OK(QM_load_file(joined(target_, "a.BMP").c_str(), last_page.out()));
    // The three pages share one target name and a bitmap holds one page, so each replaces the one
    // before and the last, 6 wide, remains.
    EXPECT_EQ(last_page.width(), 6);
    EXPECT_TRUE(file_exists(joined(target_, "b.BMP")));
    EXPECT_FALSE(file_exists(joined(target_, "c.BMP")));
    EXPECT_FALSE(file_exists(joined(target_, "d.BMP")));

    const auto line = [&](const std::string& source, int32_t format, const std::string& target) {
        return folded("Image: " + (in_ / source) + "\t<" + std::to_string(format) +
                      ",0>\tConverted: " + joined(target_, target) + "\t\t<2,0>");
    };
    const std::string tiff_page = line("a.tif", QM_FORMAT_TIFF, "a.BMP");
    const std::string bitmap = line("b.bmp", QM_FORMAT_BMP, "b.BMP");
    // The source a.tif gives one line for each of its three pages, all with the same text because
    // the target name is the same. The folder d.bmp leaves no line.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{tiff_page, tiff_page, tiff_page, bitmap}));
}

TEST_F(Batch, LogsEachFailedPageByItsOwnErrorAndGoesOn) {
    // A file that passes the queries but whose page cannot be loaded, before one that converts: the failure stays in
    // the result without making the next page look failed.
    const scripted_filter filter([](QM_IO_descriptor* io, const int32_t*) {
        announce(io, 2, 1, 8);
        QPb_VF_error_set("", 0, QM_ERR_FILE_READ, QM_LEVEL_ERROR, 0, 0, nullptr);
    });
    write_file(in_ / "e.scr", scripted_filter::file);
    const std::string unloadable =
        folded("Image: " + (in_ / "e.scr") + "\t<0,0>\tFile Load Error: \t<" + std::to_string(QM_ERR_FILE_READ) + ">");
    const std::string converted =
        folded("Image: " + (in_ / "b.bmp") + "\t<2,0>\tConverted: " + joined(target_, "b.BMP") + "\t\t<2,0>");
    // The failing file is named first, and the log must keep that order.
    EXPECT_ERROR(convert(QM_FORMAT_BMP, "e.scr;b.bmp"), QM_ERR_FILE_READ);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{unloadable, converted}));

    // Group 4 takes only 1-bit images.
    QM_error_clear();
    // The stack was cleared just before, so the last error read below comes from this conversion
    // and not from the earlier one.
    EXPECT_NE(convert(QM_FORMAT_G4, "b.bmp"), 0);
    const codes refused = errors();
    ASSERT_FALSE(refused.empty());
    const std::string unsaved =
        folded("Image: " + (in_ / "b.bmp") + "\t<2,0>\tFile Save Error: \t<" + std::to_string(refused.back()) + ">");
    // A single line is expected although the same log path was used above, so each run must start
    // the log anew.
    EXPECT_EQ(log_lines(), std::vector<std::string>{unsaved});
}

TEST_F(Batch, PagesOfAMultiPageTargetGoIntoOneFile) {
    EXPECT_OK(convert(QM_FORMAT_TIFF, "a.*"));
    EXPECT_EQ(page_count(joined(target_, "a.TIF")), 3);
}

TEST_F(Batch, NamesWithoutADotGetTheExtension) {
    EXPECT_OK(QM_save_file(noise_image(3, 3, 24), (in_ / "plain").c_str(), QM_FORMAT_TIFF));
    // The pattern is in upper case and the file in lower case, so matching has to ignore case.
    EXPECT_OK(convert(QM_FORMAT_BMP, "PLAIN"));
    EXPECT_TRUE(file_exists(joined(target_, "plain.BMP")));
}

TEST_F(Batch, RefusesWhatItCannotDoBeforeConverting) {
    struct example {
        uint32_t format, naming;
        int32_t code;
    };
    const example examples[] = {
        {QM_FORMAT_BMP, 0x100, QM_ERR_BATCH_NAMING},
        {QM_FORMAT_BMP + 200, 0, QM_ERR_FILE_FORMAT},
    };
    for (const example& each : examples) {
        EXPECT_ERROR(convert(each.format, "*.tif", each.naming), each.code);
        // The target folder must not even be created when the arguments are refused.
        EXPECT_FALSE(file_exists(target_)) << each.code;
    }

    // The parent of this target is a file, so the folder cannot be made.
    target_ = joined(in_ / "b.bmp", "below");
    EXPECT_ERROR(convert(QM_FORMAT_BMP), QM_ERR_BATCH_DIRECTORY);
    // The target has to be usable again, or the folder error would come up in place of the log
    // error.
    target_ = out_ / "converted";
    log_ = joined(out_ / "missing", "batch.log");
    EXPECT_ERROR(convert(QM_FORMAT_BMP), QM_ERR_BATCH_LOG);

    // Without patterns the source is incomplete, which is reported like a null source.
    const QM_image_batch_source source{in_.path().c_str(), nullptr};
    const QM_image_batch_target target{target_.c_str(), 0, QM_FORMAT_BMP};
    EXPECT_ERROR(QM_image_batch_convert(&source, &target, nullptr), QM_ERR_POINTER);
    EXPECT_ERROR(QM_image_batch_convert(nullptr, &target, nullptr), QM_ERR_POINTER);
}

TEST_F(Batch, ATargetThatWouldBeItsSourceIsSkipped) {
    const byte_vector kept = save_bytes(noise_image(2, 2, 24), QM_FORMAT_BMP);
    // With pattern s.* and bitmap output, the target name equals the source name, and writing it
    // would destroy the source.
    write_file(in_ / "s.BMP", kept);
    // The same folder, spelt as given and otherwise.
    for (const std::string& folder : {in_.path(), joined(in_.path(), ".")}) {
        target_ = folder;
        EXPECT_ERROR(convert(QM_FORMAT_BMP, "s.*;a.tif"), QM_ERR_OPEN_FAILURE) << folder;
        EXPECT_EQ(read_file(in_ / "s.BMP"), kept) << folder;
        image converted;
        // The a.tif after the skipped file is still converted, into the source folder itself.
        ASSERT_OK(QM_load_file((in_ / "a.BMP").c_str(), converted.out()));
        EXPECT_EQ(converted.width(), 6);
    }
}

TEST_F(Batch, APathTooLongIsSkipped) {
    // The pattern alone has 240 characters, and the folder in front of it pushes the full path
    // over the limit. The second pattern must still be worked through.
    const std::string long_pattern = std::string(235, 'x') + "*.tif";
    EXPECT_ERROR(convert(QM_FORMAT_BMP, long_pattern + ";a.tif"), QM_ERR_PATH);
    EXPECT_TRUE(file_exists(joined(target_, "a.BMP")));
}

TEST_F(Batch, AFormatThatCannotCountItsPagesHoldsOne) {
    // The filter only announces an image and offers no page count, yet exactly one page, 2 wide,
    // has to come out.
    const scripted_filter filter([](QM_IO_descriptor* io, const int32_t*) { announce(io, 2, 1, 8); });
    write_file(in_ / "e.scr", scripted_filter::file);
    EXPECT_OK(convert(QM_FORMAT_BMP, "*.scr"));
    image converted;
    ASSERT_OK(QM_load_file(joined(target_, "e.BMP").c_str(), converted.out()));
    EXPECT_EQ(converted.width(), 2);
}

}  // namespace
}  // namespace qm::test
