// Text files as pages: what their tests share.
#pragma once

#include "formats/rasters.hpp"
#include "support/options.hpp"

namespace qm::test {

/// Text files are detected only while this lives.
class text_detection {
public:
    text_detection() { EXPECT_OK(QM_load_auto_detect_set(QM_FORMAT_TXT, 1)); }
    ~text_detection() { QM_load_auto_detect_set(QM_FORMAT_TXT, 0); }
    text_detection(const text_detection&) = delete;
    text_detection& operator=(const text_detection&) = delete;
};

/// The detection flag of every format.
inline std::vector<int32_t> detection_flags() {
    std::vector<int32_t> flags;
    for (int32_t format = 1; format <= QM_FORMAT_TXT + 20; ++format) {
        int32_t enabled = -1;
        keeping_errors([&] { QM_load_auto_detect_get(format, &enabled); });
        flags.push_back(enabled);
    }
    return flags;
}

/// A text file in a temporary folder.
class text_file {
public:
    explicit text_file(std::string_view text) { write_file(name(), bytes_of(text)); }
    std::string name() const { return folder_ / "page.txt"; }

private:
    temporary_folder folder_;
};

}  // namespace qm::test
