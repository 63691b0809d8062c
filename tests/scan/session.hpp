// What the scanning tests share: a fixture that gives each test the scripted scanner, puts every scan setting and
// callback back afterwards, and checks that the library closed the session and let the manager go.
#pragma once

#include <string>
#include <vector>

#include "quillmark/quillmark.h"
#include "support/checks.hpp"
#include "support/files.hpp"
#include "support/scripted_scanner.hpp"

namespace qm::test {

/// The colours of a scripted page, as an image of it must show them.
pixel_grid page_colors(int32_t page, int32_t bits, int32_t width = 40, int32_t height = 30);

/// Every scan setting and callback at its default.
void restore_scan_settings();

/// The error codes on the stack, and one record's two values.
bool has_error(int32_t code);
stack_record error_record(int32_t code);

class ScanSession : public testing::Test {
protected:
    void TearDown() override;

    /// Everything is closed and the library let the manager go, whatever failed before.
    void expect_closed();

    /// With the default script and settings, a plain single-image scan works now.
    void expect_next_scan_works();

    /// The values set for one capability, in order.
    std::vector<uint32_t> values_set(uint16_t cap) const;

    /// The capabilities set, in order.
    std::vector<uint16_t> caps_set() const;

    /// Runs a loop of the test's own until the session closes, handing each message to the library first. Gives the
    /// number of messages that the source took.
    int32_t pump_until_closed();

    scripted_scanner scanner;
    temporary_folder folder;
};

}  // namespace qm::test
