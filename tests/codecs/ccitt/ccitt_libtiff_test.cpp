/*
 * Checks the fax coders against independent programs, in both directions: data coded by the tool
 * must decode to the same page, and data coded here must be read back by the tool. The libtiff
 * test does so for five variants in both fill orders, the netpbm test for one variant. Pages are
 * compared rather than bytes, except for G4.
 */
#include <gtest/gtest.h>

#include "codec.hpp"
#include "libtiff.hpp"
#include "support/checks.hpp"
#include "support/tools.hpp"

namespace qm::test {
namespace {

constexpr int32_t width = 5400;

/// The sample, and then a run of every length that has a code of its own, in both colours.
page every_code() {
    page rows = sample_page(width, 150);
    // Runs of 1 to 64 come one by one, then 127, 190 and so on to 2647. A step of 63 raises the
    // multiple of 64 and lowers the remainder: 127 = 64 + 63, 190 = 128 + 62. The longest pair
    // takes 5294 pixels and fits the width.
    for (int32_t run = 1; run < 2700; run += run < 64 ? 1 : 63) {
        std::string row = std::string(run, '.') + std::string(run, '#');
        row.resize(width, '.');
        // The white row after each pair leaves the next one no nearby colour change to refer to,
        // so the 2-D variants must also spell out the runs.
        rows.insert(rows.end(), {row, std::string(width, '.')});
    }
    return rows;
}

TEST(CcittWithLibtiff, AgreesBothWays) {
    const page rows = every_code();
    const auto height = static_cast<int32_t>(rows.size());
    const struct {
        int32_t variant;
        std::string tiffcp, fax2tiff;
    } codings[] = {{QM_CCITT_1D, "g3:1d", "-1"},
                   {QM_CCITT_1D_ALIGNED, "g3:1d:fill", "-1"},
                   {QM_CCITT_2D, "g3:2d", "-2"},
                   {QM_CCITT_2D_ALIGNED, "g3:2d:fill", "-2"},
                   {QM_CCITT_G4, "g4", "-4"}};

    for (const auto& [variant, tiffcp, fax2tiff] : codings) {
        for (const int32_t order : {QM_FILL_HIGH_BIT_FIRST, QM_FILL_LOW_BIT_FIRST}) {
            SCOPED_TRACE(tiffcp + " in fill order " + std::to_string(order));
            const bool is_reversed = order == QM_FILL_LOW_BIT_FIRST;
            const byte_vector theirs =
                coded_by_libtiff(rows, "-c " + tiffcp + (is_reversed ? " -f lsb2msb" : " -f msb2lsb"));
            EXPECT_TRUE(rows ==
                        decode(theirs, {.variant = variant, .width = width, .rows = height, .fill_order = order}));
            EXPECT_TRUE(stack_records().empty());

            const byte_vector ours =
                encode(rows, {.variant = variant, .fill_order = order, .eol_at_start = true, .end_marks = true});
            EXPECT_TRUE(rows == decoded_by_libtiff(ours, width, height, fax2tiff + (is_reversed ? " -L" : " -M")));
            // Group 3 leaves an encoder choices such as fill bits and the spacing of 1-D rows, so
            // only the G4 bytes have to be equal.
            EXPECT_TRUE(variant != QM_CCITT_G4 || ours == theirs);
        }
    }
}

TEST(CcittWithNetpbm, AgreesBothWays) {
    const page rows = sample_page(1728, 40);
    const byte_vector theirs = run_tool("pbmtog3", to_pnm(image_of(rows)));
    EXPECT_TRUE(rows == decode(theirs, {.variant = QM_CCITT_1D, .width = 1728, .rows = 40}));

    const byte_vector ours = encode(rows, {.variant = QM_CCITT_1D, .eol_at_start = true, .end_marks = true});
    // pamcut keeps the 40 rows that were encoded, whatever rows the tool makes after them.
    EXPECT_TRUE(rows == page_of(image_of_pnm(run_tool("g3topbm -stop_error | pamcut -height 40", ours))));
}

}  // namespace
}  // namespace qm::test
