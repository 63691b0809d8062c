// The chain of directories that makes a file's pages. Pages are added, deleted and exchanged by changing links alone.
#pragma once

#include <vector>

#include "formats/tiff/stream.hpp"

namespace qm::tiff {

/// Where the parts of a page's directory lie.
struct page_place {
    uint32_t directory = 0;
    uint32_t link = 0;         ///< the offset of the next directory is stored here
    uint32_t page_number = 0;  ///< the two values of its PageNumber tag, or 0
};

/// The offset of a page's directory, counted from 1, found without reading past it. It fails with
/// QM_ERR_PAGE_MISSING or QM_ERR_HEADER_READ.
Result<uint32_t> find_directory(const stream& data, const file_header& header, int32_t page);

/// What a chain that names a directory which the stream does not hold gives.
enum class if_cut { warns, fails };

/// All pages of a file. Every change is made in the file and here alike, or after a failure in neither.
class page_chain {
public:
    /// The chain of a file that has no pages yet.
    explicit page_chain(const file_header& header = {}) : header_(header) {}

    /// A stream that is no TIFF has no pages. A chain that runs in a circle or into an empty directory ends there, with
    /// a warning; one that is cut ends there too, or fails.
    static Result<page_chain> read(stream& data, if_cut cut = if_cut::warns);

    /// Fails for a chain that was cut, as a load of the page that is missing would.
    Status require_whole() const;
    bool is_cut() const { return cut_ != nullptr; }

    const file_header& header() const { return header_; }
    size_t size() const { return pages_.size(); }

    /// The offset of the directory at an index, or at the end what the last link holds.
    uint32_t directory(size_t index) const { return index < size() ? pages_[index].directory : last_link_; }

    // After each edit every page's PageNumber tag holds its index and the new total.

    /// Links a page whose directory is written and already leads to directory(index).
    Status insert(const stream& data, size_t index, const page_place& page);

    Status erase(const stream& data, size_t first, size_t count);
    Status swap(const stream& data, size_t a, size_t b);

private:
    /// Gives the PageNumber tag of the page at an index its index and the total.
    Status number(const stream& data, size_t index) const;
    Status renumber(const stream& data) const;

    /// Where the link to the page at an index is stored.
    uint32_t link_to(size_t index) const { return index == 0 ? file_header::link_offset : pages_[index - 1].link; }

    file_header header_;
    std::vector<page_place> pages_;
    uint32_t last_link_ = 0;     // not 0 only before a directory without entries
    const char* cut_ = nullptr;  // what could not be read of the directory after the last page
};

}  // namespace qm::tiff
