// Loads from a server on the loopback address meet each refused allocation, thrown container, failed read of the
// downloaded copy and stop from the progress callback, and the transfers are broken off at each piece in turn. Each
// failure gives an error and no image, and leaves no downloaded copy behind.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "faults/sweep.hpp"
#include "pipeline/loopback_servers.hpp"
#include "support/files.hpp"

namespace qm::test {
namespace {

/// The system's folder for temporary files is a new one of this program's own for as long as this lives, so that the
/// downloaded copies that it holds are this program's.
class own_temporary_folder {
public:
    own_temporary_folder() {
        const DWORD length = GetEnvironmentVariableA(variable, nullptr, 0);
        if (length > 0) {
            old_.emplace(length, '\0');
            GetEnvironmentVariableA(variable, old_->data(), length);
            old_->resize(length - 1);
        }
        SetEnvironmentVariableA(variable, folder_.path().c_str());
    }
    ~own_temporary_folder() { SetEnvironmentVariableA(variable, old_ ? old_->c_str() : nullptr); }
    own_temporary_folder(const own_temporary_folder&) = delete;
    own_temporary_folder& operator=(const own_temporary_folder&) = delete;

    /// The downloaded copies in it.
    size_t downloads() const { return folder_.names().size(); }

private:
    static constexpr const char* variable = "TMP";
    temporary_folder folder_;
    std::optional<std::string> old_;
};

std::string address(int32_t port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

/// How a load ended: its error codes and warnings, and the pixels it handed out.
struct load_result {
    codes found, warned;
    std::optional<pixel_grid> pixels;

    bool operator==(const load_result&) const = default;
};

std::ostream& operator<<(std::ostream& out, const load_result& shown) {
    return out << "errors " << testing::PrintToString(shown.found) << ", warnings "
               << testing::PrintToString(shown.warned) << (shown.pixels ? ", an image" : ", no image");
}

load_result result_of(int32_t result, const image& loaded) {
    load_result ended{errors(), warnings(), std::nullopt};
    if (result != 0) {
        EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
    } else if (loaded) {
        ended.pixels = pixels_of(loaded);
    }
    return ended;
}

class UrlLoads : public testing::TestWithParam<fault> {
protected:
    own_temporary_folder temporary;
};

TEST_P(UrlLoads, AFailedLoadHandsOutNoImageAndLeavesNoCopy) {
    const image source = noise_image(12, 9, 24);
    const byte_vector picture = save_bytes(source, QM_FORMAT_PNG);
    const http_server web({{"/a.png", {picture}}});
    const std::string name = address(web.port(), "/a.png");

    // The first load makes what the system keeps of its internet library for the process.
    image loaded;
    ASSERT_OK(QM_load_file(name.c_str(), loaded.out()));
    sweep(
        GetParam(), [&] { return QM_load_file(name.c_str(), loaded.out()); },
        [&](const outcome& run) {
            if (run.result != 0) {
                EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
            } else if (!run.has_failed || warnings().empty()) {
                EXPECT_EQ(pixels_of(loaded), pixels_of(source)) << "a load said it succeeded with pixels missing";
            }
            EXPECT_EQ(temporary.downloads(), 0u) << "a downloaded copy was left";
            loaded = image();
        });
}

INSTANTIATE_TEST_SUITE_P(Faults, UrlLoads, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return testing::PrintToString(info.param); });

// A transfer broken off after some of its pieces: the load gives what a load of the same shortened file gives, so that
// nothing that did not arrive is taken for a picture.
TEST(UrlTransfers, OneBrokenOffAtEachPieceLoadsAsTheBytesThatCame) {
    const temporary_folder folder;
    const own_temporary_folder temporary;
    const std::string cut_file = folder / "cut.bmp";
    // Several pieces of the library's copy: it reads 64 KB at a time.
    constexpr size_t piece = 65536;
    const byte_vector picture = save_bytes(noise_image(300, 240, 24), QM_FORMAT_BMP);
    ASSERT_GT(picture.size(), 3 * piece);

    std::vector<size_t> cuts = {0, 20, 100, piece / 2, picture.size() - 1};
    for (size_t at = piece; at < picture.size(); at += piece) cuts.insert(cuts.end(), {at - 1, at, at + 1});
    std::map<std::string, served_file> served;
    for (const size_t cut : cuts) {
        served["/" + std::to_string(cut) + ".bmp"] = {byte_vector(picture.begin(), picture.begin() + cut),
                                                      picture.size()};
    }
    const http_server web(served);
    for (const size_t cut : cuts) {
        SCOPED_TRACE(testing::Message() << "broken off after " << cut << " of " << picture.size() << " bytes");
        write_file(cut_file, byte_vector(picture.begin(), picture.begin() + cut));
        image from_file, from_server;
        const load_result expected = result_of(QM_load_file(cut_file.c_str(), from_file.out()), from_file);
        const std::string name = address(web.port(), "/" + std::to_string(cut) + ".bmp");
        EXPECT_EQ(result_of(QM_load_file(name.c_str(), from_server.out()), from_server), expected);
        EXPECT_EQ(temporary.downloads(), 0u) << "a downloaded copy was left";
    }
}

}  // namespace
}  // namespace qm::test
