// What the tests of every file format need. A `format` is a QM_SAVE_FORMAT.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/checks.hpp"
#include "support/files.hpp"
#include "support/images.hpp"

namespace qm::test {

/// Builds a file by hand: `file_builder().text("BM").u32({size, 0, 54}).u8({1, 2})`.
class file_builder {
public:
    using numbers = std::initializer_list<int64_t>;

    explicit file_builder(int32_t byte_order = QM_LITTLE_ENDIAN) : byte_order_(byte_order) {}

    file_builder& u8(numbers values) { return add(values, 1); }
    file_builder& u16(numbers values) { return add(values, 2); }
    file_builder& u32(numbers values) { return add(values, 4); }
    file_builder& text(std::string_view characters) { return append(bytes_of(characters)); }
    file_builder& zeros(size_t count) { return append(byte_vector(count)); }
    file_builder& append(const byte_vector& more);

    operator byte_vector() const { return contents; }

    byte_vector contents;

private:
    file_builder& add(numbers values, size_t size);

    int32_t byte_order_;
};

/// The number of 1 to 4 bytes at an offset, and a copy of the file with another there.
uint32_t number_at(const byte_vector& file, size_t offset, size_t size = 4, int32_t byte_order = QM_LITTLE_ENDIAN);
byte_vector with_number(byte_vector file, size_t offset, int64_t value, size_t size = 4,
                        int32_t byte_order = QM_LITTLE_ENDIAN);

byte_vector slice(const byte_vector& file, size_t offset, size_t count = SIZE_MAX);

/// Both throw, with the error stack in the message, when they fail. Warnings stay on the stack.
image load_bytes(const byte_vector& file, int32_t page = 1);
byte_vector save_bytes(HQUIL source, uint32_t format);

/// A load's result, the codes and first values that it left on the stack, the pixels and the packed rows with their
/// padding: for comparing two ways of loading one file, a damaged one too.
struct load_outcome {
    int32_t result = 0;
    std::vector<std::pair<int32_t, int32_t>> notes;
    pixel_grid pixels;
    byte_vector stored_rows;  ///< none for run lists and for storage with masks
    bool operator==(const load_outcome&) const = default;
};
load_outcome load_outcome_of(const byte_vector& file);

/// Sets up a descriptor as an add-on module does to read `file` from memory into `picture` through the default load
/// callbacks, whose data `block` holds.
void open_for_module_read(QM_IO_descriptor& io, QM_load_CB_data& block, byte_vector& file, image& picture);

/// The errors of a load or save that is expected to fail; they stay on the stack.
codes load_errors(const byte_vector& file, int32_t page = 1);
codes save_errors(HQUIL source, uint32_t format);

struct file_info {
    int32_t format = 0;
    int32_t compression = 0;
    QM_DIB_header header{};
    int32_t page_count = 0;
};
file_info info_of(const byte_vector& file, int32_t page = 1);

QM_resolution resolution_of(HQUIL source);

/// What a format says about itself; the compressions are those for a depth, or for 0 any.
struct format_answers {
    std::string short_name, long_name, pattern;
    uint32_t capabilities = 0;

    bool operator==(const format_answers&) const = default;
};
std::ostream& operator<<(std::ostream& out, const format_answers& shown);
format_answers answers_of(int32_t format);
codes compressions_of(int32_t format, int32_t bits = 0);

/// A file with these contents, open for reading and writing at its start.
class open_file {
public:
    explicit open_file(const byte_vector& contents = {});
    ~open_file();

    operator QM_file() const { return io_.stream; }
    int32_t position() { return QPb_IO_tell(&io_); }
    void seek(int32_t position) { QPb_IO_seek(&io_, position, QM_SEEK_START); }

    /// The position stays.
    byte_vector contents();

private:
    temporary_folder folder_;
    QM_IO_descriptor io_{};
};

/// @name Checks that every format must pass. Keep their files small: the sweeps run once per byte.
/// @{
/// By name, from a handle at an offset, from memory and through callbacks (without load options), the pixels are the
/// same.
void expect_every_load_form_agrees(const byte_vector& file, int32_t page = 1);

/// By name, to a handle behind other bytes, to memory and by size, the file is the same; the handle ends up after it.
void expect_every_save_form_agrees(HQUIL source, uint32_t format);

/// A file cut anywhere is refused, or warned about, or still gives all its pixels. With `must_notice` false it only
/// has to do no harm.
void expect_truncation_is_noticed(const byte_vector& file, bool must_notice = true);

/// No change of a single byte makes a load or a query crash, leak, or leave an image with an error.
void expect_damage_is_survived(const byte_vector& file);

/// A save into any buffer that is too small fails.
void expect_short_buffers_fail(HQUIL source, uint32_t format);

/// Every load form agrees, a cut is noticed (if `notices_truncation`) and damage is survived.
void expect_robust(const byte_vector& file, bool notices_truncation = true);
/// @}

/// The pixels of a page of a file.
values loaded_values(const byte_vector& file, int32_t page = 1);

/// A file's bytes as text.
inline std::string text_of(const byte_vector& file) { return {file.begin(), file.end()}; }

/// Calls a format's writer as a module would, past the conversions of a save, from an image with packed rows, into
/// `file` (cut to what the writer wrote). Gives what the writer returned; its errors stay on the stack.
int32_t write_as_module(HQUIL source, int32_t format, uint32_t* options, int32_t compression, byte_vector& file);

/// Records the tags that readers report, for as long as it lives.
class tag_log {
public:
    struct tag {
        uint32_t id = 0;
        uint32_t type = 0;
        byte_vector value;
    };

    tag_log();
    ~tag_log();
    tag_log(const tag_log&) = delete;
    tag_log& operator=(const tag_log&) = delete;

    std::vector<uint32_t> ids() const;

    /// The first with this id, and its value as an unsigned number. They throw when there is none.
    const tag& at(uint32_t id) const;
    uint32_t number(uint32_t id) const;

    std::vector<tag> tags;
};

/// Answers the writers' questions for these tags, for as long as it lives.
class tag_answers {
public:
    explicit tag_answers(const std::map<uint32_t, uint32_t>& numbers = {});
    ~tag_answers();
    tag_answers(const tag_answers&) = delete;
    tag_answers& operator=(const tag_answers&) = delete;

    std::map<uint32_t, byte_vector> values;  ///< as much of each as fits is given
    std::vector<tag_log::tag> user_tags;     ///< delivered one after the other
    std::vector<uint32_t> asked;

private:
    size_t next_user_tag_ = 0;
};

}  // namespace qm::test
