// The file names of the pages of a page acquisition: the caller's pattern names a file, which is counted on from page
// to page (scan0009.tif, scan0010.tif), or a folder, which gets 00000001.ext, 00000002.ext and on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "scan/twain.hpp"

namespace qm {

/// The longest file name of a page, which is never cut: a cut name would replace another file. The source's record
/// of file transfers holds fewer.
inline constexpr size_t longest_page_name = 259;
inline constexpr size_t longest_transfer_name = twain::str255_size - 1;

class page_names {
public:
    /// Names after `pattern`. `extension` is the save format's, without its dot, or empty for none. With
    /// `one_file` a pattern that names a file names every page. QM_ERR_FILE_NAME for a pattern without ".", "\", "/"
    /// or ":", or one too long.
    static Result<page_names> start(std::string_view pattern, std::string_view extension, bool one_file,
                                    size_t longest = longest_page_name);

    /// The name of the page at hand.
    const std::string& current() const { return name_; }

    bool is_folder() const { return is_folder_; }
    bool is_counted() const { return is_counted_; }

    /// Before each page: a folder's counter goes on, so that its first page is number 1.
    Status before_page();

    /// After each page: a counted file name goes on.
    Status after_page();

private:
    Status restart_at(size_t separator);
    Status check_length() const;

    std::string name_;
    std::string extension_;
    size_t longest_ = longest_page_name;
    /// The counter's last digit; nothing when it would lie before the name.
    std::optional<size_t> counter_;
    bool is_folder_ = false;
    bool is_counted_ = false;
};

}  // namespace qm
