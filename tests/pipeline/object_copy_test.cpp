// The copy of a downloaded object into its temporary file, with reads that the tests script: the system's internet
// library under test reports a broken transfer as a clean end, so only a scripted one shows the failure.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pipeline/url_load.hpp"
#include "support/checks.hpp"

namespace qm::test {
namespace {

/// Hands out the pieces in turn, then what `last` says: the end (0) or, for nothing, a failed read.
object_reader scripted_reads(std::vector<std::string> pieces, std::optional<size_t> last) {
    return [pieces = std::move(pieces), last, next = size_t{0}](std::span<uint8_t> room) mutable {
        if (next == pieces.size()) return last;
        const std::string& piece = pieces[next++];
        std::copy(piece.begin(), piece.end(), room.begin());
        return std::optional<size_t>(piece.size());
    };
}

std::string contents_of(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(ObjectCopy, StoresEveryPieceAndTakesAFailedReadOrWriteForAnError) {
    const struct {
        std::optional<size_t> last;
        bool writable;
        int32_t code;
    } cases[] = {
        {0, true, QM_SUCCESS},
        {std::nullopt, true, QM_ERR_FILE_READ},
        {0, false, QM_ERR_FILE_WRITE},
    };
    for (const auto& each : cases) {
        std::string name;
        {
            temporary_file file("qmt");
            ASSERT_EQ(file.problem(), temporary_file::failure::none);
            name = file.name();
            if (!each.writable) {
                ASSERT_TRUE(file.close());
            }
            const Status copied = object_copy(scripted_reads({"ab", "cde"}, each.last), file);
            EXPECT_EQ(copied.code(), each.code);
            if (copied.ok()) {
                EXPECT_EQ(contents_of(name), "abcde");
            }
        }
        EXPECT_FALSE(std::filesystem::exists(name)) << each.code;
    }
}

}  // namespace
}  // namespace qm::test
