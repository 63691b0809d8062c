// Loads and saves through a caller's open handle and through a caller's callbacks, headerless fax data, the load
// options and the save controls that take paths of their own, and pages put in front of those of a file: each while
// an allocation, read, write, progress call or callback of the caller in turn goes wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "faults/sweep.hpp"
#include "os/file.hpp"
#include "support/options.hpp"

namespace qm::test {
namespace {

/// What a caller's handle holds before the file, so that a stray seek to the start of the handle shows.
const byte_vector lead = {'l', 'e', 'a', 'd', 'i', 'n', 'g'};
// Seven bytes, so a file put behind the lead begins at offset 7. It is signed because the
// library's handle calls take signed offsets, and the tests subtract from it.
const auto lead_size = static_cast<int32_t>(lead.size());

/// Files of pages that begin at the start of the handle, so that saves to one handle add up.
bool is_written_from_the_start(const coding& each) {
    // save_handle takes its start from this answer: 0 for these two formats, lead_size for the
    // others. A format that writes at the start of the handle would overwrite the lead, and the
    // check in saved() would then fail.
    return each.format == QM_FORMAT_DCX || each.format == QM_FORMAT_MODCA;
}

// The memory calls of the library take a 32-bit size. The cast drops the upper bits without a
// word, so the bytes must stay below 4 GiB.
uint32_t size_of(const byte_vector& bytes) { return static_cast<uint32_t>(bytes.size()); }

// The first byte of the file lands at offset lead_size. A test that stands at 2 must therefore
// pass an offset of 5, and one that stands at 0 an offset of 7.
byte_vector behind_lead(const byte_vector& file) { return file_builder().append(lead).append(file); }

// The text becomes part of a test's name, and GoogleTest accepts only letters, digits and
// underscores there, and no name twice in a suite. What is printed for a fault has to keep to
// that.
std::string shown_of(fault kind) { return testing::PrintToString(kind); }

/// Some formats write the time of the save; their pixels must agree all the same.
void expect_same_file(const byte_vector& saved, const byte_vector& expected) {
    // Equal bytes settle the matter without a load. Only files that differ are decoded and
    // compared by their pixels, so a differing time stamp passes while a lost or changed row does
    // not.
    if (saved == expected) return;
    // A file that gives no pixels back (PostScript without a preview) can still be compared by size.
    if (!load_errors(expected).empty()) {
        // This is the weaker of the checks: two files of one length pass here whatever their bytes
        // are, as there are no pixels to compare.
        EXPECT_EQ(saved.size(), expected.size()) << "the same save gave another file";
        return;
    }
    EXPECT_EQ(pixels_of(load_bytes(saved)), pixels_of(load_bytes(expected)));
}

/// A caller's handle that saves write to behind the lead, or from its start for a format that writes so.
class save_handle {
public:
    // The work is left to restart(), as the ASSERT in it needs a function that returns void and
    // cannot stand in a constructor. Both members are set by the time the body runs, and restart()
    // needs both.
    explicit save_handle(const coding& each) : start_(is_written_from_the_start(each) ? 0 : lead_size) { restart(); }

    // Lets the object be passed straight to the library's handle calls. The file stays owned by
    // file_, so the handle is good only while this object lives.
    operator QM_file() const { return file_; }
    int32_t position() { return file_.position(); }

    /// Back to where the first save began, with nothing behind.
    void restart() {
        // The tail has to go and not just the position. If a refused save left 300 bytes and the
        // next one wrote 200, the last 100 would otherwise still be there and be taken by saved()
        // for a part of the new file. With a start of 0 the lead goes as well. If the truncation
        // fails, the ASSERT leaves before the seek, and the test sees the fatal failure at its
        // next HasFatalFailure.
        ASSERT_TRUE(OS_file_truncate(file_, start_));
        file_.seek(start_);
    }

    /// What the saves wrote; the lead stays.
    byte_vector saved() {
        // The whole file is fetched so that the bytes before the start can be compared with the
        // lead. Where the start is 0 both slices are empty, and the check has nothing to hold
        // against the save.
        const byte_vector all = file_.contents();
        EXPECT_EQ(slice(all, 0, static_cast<size_t>(start_)), slice(lead, 0, static_cast<size_t>(start_)))
            << "the save wrote before the handle's position";
        return slice(all, static_cast<size_t>(start_));
    }

    // Where the handle has to stand after a clean save: a file of 500 bytes behind the lead ends
    // at 507, and one that begins at the start of the handle at 500.
    int32_t end_of(const byte_vector& file) const { return start_ + static_cast<int32_t>(file.size()); }

private:
    open_file file_{lead};
    // Stays as the constructor set it, since restart(), saved() and end_of() have to count from
    // the same place.
    int32_t start_;
};

/// A load either fails and hands out nothing, or gives what a plain load gives; after a failing read it may keep what
/// it read, with a warning.
void judge_load(const outcome& run, image& loaded, const pixel_grid& expected) {
    // The result is looked at before the fault. A nonzero result asks for an empty image whether
    // or not a fault was met. With result 0 the pixels are compared unless a fault struck and the
    // library left a warning, so a run that met a fault, succeeded and warned of nothing must
    // still give each pixel.
    if (run.result != 0) {
        EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
    } else if (!run.has_failed || warnings().empty()) {
        EXPECT_EQ(pixels_of(loaded), expected) << "a load said it succeeded with pixels missing";
    }
    // Lets go of the image once it is judged. An image still held after the next run can then only
    // come from that run, which the null check above relies on.
    loaded = image();
}

/// Gives the rows of a plain image to the callback saves; only the test's callbacks can fail.
struct row_server {
    // Borrowed, not owned: the image behind it has to outlive the server and each save that is
    // given the server as its user pointer.
    HQUIL source;

    // The tests ask only that a refused save returns something other than 0, not that this very
    // code comes back.
    static constexpr int32_t refusal = QM_ERR_PIXELS_READ;

    // The question whether to fail comes first, so a refused call leaves the header and palette as
    // they were, and each call of a callback is one more place at which a sweep can make it fail.
    static int32_t QM_CALL header(void* user, QM_DIB_header* header, QM_palette_entry* palette) {
        if (callback_fails()) return refusal;
        const HQUIL source = static_cast<row_server*>(user)->source;
        *header = *QPb_DIB_pointer_get(source);
        // Copies as many entries as the image has. An image without a palette has none, and the
        // library's buffer is then left alone.
        std::copy_n(QPb_palette_pointer_get(source), QPb_palette_entries_get(source), palette);
        return 0;
    }

    static const uint8_t* row_at(void* user, int32_t y) {
        const HQUIL source = static_cast<row_server*>(user)->source;
        // The callbacks count rows from the top, while the image keeps its bottom row first. In an
        // image of 20 rows, y = 0 gives 19 rows past the start and y = 19 gives the start itself.
        // y must lie between 0 and height - 1: the factor is turned into an unsigned number, so a
        // negative one would become a huge offset.
        return QPb_image_pointer_get(source) +
               static_cast<size_t>(QPb_bytes_per_raster_get(source)) * (QPb_height_get(source) - 1 - y);
    }

    static int32_t QM_CALL row(void* user, uint8_t* row, int32_t y, uint32_t size) {
        if (callback_fails()) return refusal;
        // Copies the number of bytes the library asks for, which must not be more than the image's
        // bytes per raster if the copy is to stay within the row.
        std::copy_n(row_at(user, y), size, row);
        return 0;
    }

    // Hands out a pointer into the image itself and copies nothing, so the image must stay in
    // place while the save runs. A null pointer tells of the refusal, and only then is the status
    // written; on success it stays as the caller set it.
    static const uint8_t* QM_CALL address(void* user, int32_t y, uint32_t /*size*/, int32_t* status) {
        if (!callback_fails()) return row_at(user, y);
        *status = refusal;
        return nullptr;
    }
};

/// Takes the header and rows of a callback load into room made beforehand, so that a container fault meets the
/// library alone.
struct row_catcher {
    QM_DIB_header header{};
    // 65536 bytes for all rows together, where row y begins at y times the size of a row. The
    // catcher of a sweep is built once before it, so taking a row never has to grow this vector
    // while faults are being made.
    byte_vector rows = byte_vector(1 << 16);
    bool is_whole = true;  ///< each row fitted

    // One catcher serves all runs of a sweep, so each header wipes what the run before left.
    // Without that, old rows could stand in for rows that this run never delivered. The palette is
    // not kept, and so plays no part in the comparison.
    static int32_t QM_CALL take_header(void* user, const QM_DIB_header* given, const QM_palette_entry* /*palette*/) {
        if (callback_fails()) return 1;
        auto& self = *static_cast<row_catcher*>(user);
        self.header = *given;
        std::ranges::fill(self.rows, 0);
        self.is_whole = true;
        return 0;
    }

    static int32_t QM_CALL take_row(void* user, const uint8_t* row, int32_t y, uint32_t size) {
        if (callback_fails()) return 1;
        auto& self = *static_cast<row_catcher*>(user);
        // Places the row by its number and not by its turn, so rows may come in any order,
        // provided that all have one size. With rows of 72 bytes, row 19 takes the bytes from 1368
        // up to 1440.
        const size_t start = static_cast<size_t>(y) * size;
        // A negative y has already made a huge start above, but it is tested first and nothing is
        // copied. A row that ends exactly at the end of the room still fits. One that does not fit
        // is noted rather than refused: a refusal would look like a failing callback and change
        // the run.
        if (y < 0 || y >= self.header.height || start + size > self.rows.size()) {
            self.is_whole = false;
        } else {
            std::copy_n(row, size, self.rows.begin() + static_cast<ptrdiff_t>(start));
        }
        return 0;
    }

    bool operator==(const row_catcher& other) const {
        // The whole room is compared, also the zeros behind the last row, so a stray row shows as
        // much as a missing one. Of the header only the size, bits and storage count.
        return std::tie(header.width, header.height, header.bits, header.storage, rows, is_whole) ==
               std::tie(other.header.width, other.header.height, other.header.bits, other.header.storage, other.rows,
                        other.is_whole);
    }
};

/// @name Through a caller's handle
/// @{
class ThroughHandles : public testing::TestWithParam<fault> {};

// Asks four things of one handle: an image, the number of pages, the tiles and the information.
// The handle stands at 2 and the file begins at 7, so neither a position taken as 0 nor an offset
// counted from the start of the file would find it.
TEST_P(ThroughHandles, ALoadPutsTheHandleBackAndHandsOutNoHalfImage) {
    const fault kind = GetParam();
    for (const coding& each : one_coding_per_format()) {
        SCOPED_TRACE(testing::Message() << each);
        const byte_vector file = save_bytes(banded_picture(each.kind), each.save_code());
        if (!load_errors(file).empty()) continue;  // a headerless coding, which detection cannot find
        const pixel_grid expected = pixels_of(load_bytes(file));
        open_file handle(behind_lead(file));
        // Goes back to 2 before every run, also after the information call, which leaves the
        // handle at 7. The offset handed on is 5, and 2 + 5 is where the file begins.
        const auto from_two = [&](auto call) {
            handle.seek(2);
            return call(lead_size - 2);
        };
        // Asked after failed runs as well as good ones: an error on the way must not keep the
        // library from putting the handle back.
        const auto stays = [&](const outcome&) { EXPECT_EQ(handle.position(), 2) << "the handle was moved"; };

        image loaded;
        sweep(
            kind,
            [&] { return from_two([&](int32_t offset) { return QM_load_FD(handle, offset, 1, 1, loaded.out()); }); },
            [&](const outcome& run) {
                stays(run);
                judge_load(run, loaded, expected);
            });
        // The numbers only give the calls somewhere to answer. What is judged in these two sweeps
        // is the handle's position.
        int32_t pages = 0, across = 0, down = 0;
        sweep(
            kind,
            [&] { return from_two([&](int32_t offset) { return QM_page_count_get_FD(handle, offset, &pages); }); },
            stays);
        sweep(
            kind,
            [&] {
                return from_two(
                    [&](int32_t offset) { return QM_tile_count_get_FD(handle, offset, 1, &across, &down); });
            },
            stays);
        // These are not set back between the runs. Once a run has answered, a later failing run
        // passes the check for 0 only if the call itself clears the format.
        int32_t format = 0, compression = 0;
        QM_DIB_header header{};
        sweep(
            kind,
            [&] {
                return from_two(
                    [&](int32_t offset) { return QM_info_get_FD(handle, offset, 1, &format, &compression, &header); });
            },
            [&](const outcome& run) {
                // The one question that leaves the handle where the file begins.
                EXPECT_EQ(handle.position(), lead_size);
                if (run.result != 0) {
                    EXPECT_EQ(format, 0) << "a failed question answered";
                }
            });
        // An ASSERT that fails inside a helper or lambda returns from that function alone, and the
        // loop would go on with the next format. Each sweeping loop in these tests looks here for
        // such a failure and stops.
        if (HasFatalFailure()) return;
    }
}

TEST_P(ThroughHandles, AThumbnailAndAPageOfTilesLoadWholeOrNotAtAll) {
    const fault kind = GetParam();
    // Made inside a function that is called at once, so that the option for thumbnails ends with
    // the save and is no longer set when the sweeps run.
    const byte_vector with_thumbnail = [] {
        const thumbnails_on embedded;
        return save_bytes(photo_image(24, 20), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG));
    }();
    // With tiles of 16 by 16, a page of 40 by 20 needs three across (16, 16 and 8 pixels used) and
    // two down (16 and 4 rows used). Putting the six together therefore also takes the cutting of
    // tiles at the right and lower edges.
    const byte_vector of_tiles = [] {
        const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE);
        const scoped_control across(QM_CONTROL_TIFF_TILE_WIDTH, 16), down(QM_CONTROL_TIFF_TILE_HEIGHT, 16);
        return save_bytes(noise_image(40, 20, 8), QM_FORMAT_TIFF);
    }();
    struct way {
        const char* name;
        // A reference and not a copy: the two files above must outlive the table.
        const byte_vector& file;
        std::function<int32_t(QM_file, HQUIL*)> load;
        bool may_keep_part = false;  ///< a failure after the first tile hands out the image as far as it got
    };
    const std::vector<way> ways = {
        {"thumbnail", with_thumbnail,
         [](QM_file handle, HQUIL* out) { return QM_load_thumbnail_FD(handle, lead_size, out); }},
        {"tiles put together", of_tiles,
         [](QM_file handle, HQUIL* out) { return QM_load_tiles_stitch_FD(handle, lead_size, 1, nullptr, out); }, true},
    };
    for (const way& each : ways) {
        SCOPED_TRACE(each.name);
        open_file handle(behind_lead(each.file));
        image plain;
        ASSERT_OK(each.load(handle, plain.out()));
        const pixel_grid expected = pixels_of(plain);
        image loaded;
        sweep(
            kind,
            [&] {
                // The offset given to both loads is lead_size counted from the handle's position,
                // so each run must start at 0 to meet the file at 7. It also gives the position
                // check below a known place to compare with.
                handle.seek(0);
                return each.load(handle, loaded.out());
            },
            [&](const outcome& run) {
                EXPECT_EQ(handle.position(), 0) << "the handle was moved";
                // judge_load wants an empty image after a failure. The part that this way may hand
                // out is let go of first, while for the thumbnail an image after a failure still
                // counts as an error.
                if (run.result != 0 && each.may_keep_part) loaded = image();
                judge_load(run, loaded, expected);
            });
        if (HasFatalFailure()) return;
    }
}

// After each run the source image must be as it was. After a clean run the handle must also stand
// right behind a file that agrees with the one save_bytes gives. What a run that met a fault wrote
// is not judged, only cleared away.
TEST_P(ThroughHandles, ASaveWritesTheFileOfAPlainSaveAndKeepsTheImage) {
    const fault kind = GetParam();
    if (kind == fault::read) GTEST_SKIP() << "a save of a new file reads nothing";
    for (const coding& each : one_coding_per_format()) {
        SCOPED_TRACE(testing::Message() << each);
        const image source = banded_picture(each.kind);
        const pixel_grid before = pixels_of(source);
        const byte_vector expected = save_bytes(source, each.save_code());
        save_handle handle(each);
        sweep(
            kind, [&] { return QM_save_FD(source, handle, 0, 1, each.save_code()); },
            [&](const outcome& run) {
                EXPECT_EQ(pixels_of(source), before) << "the failed save changed its image";
                if (!run.has_failed) {
                    // The position is read before saved() goes through the file, so it is the one
                    // the save left. It asks for the same length as the plain file even in a
                    // format whose bytes differ by the time of the save.
                    EXPECT_EQ(handle.position(), handle.end_of(expected));
                    expect_same_file(handle.saved(), expected);
                }
                // Comes last, as it cuts away the very bytes that were just compared, and has to
                // come after failed runs too, which may have left a part of a file.
                handle.restart();
            });
        if (HasFatalFailure()) return;
    }
}
/// @}

/// @name Through a caller's callbacks
/// @{
class ThroughCallbacks : public testing::TestWithParam<fault> {};

TEST_P(ThroughCallbacks, ALoadStopsCleanlyAndHandsOverTheRowsOfAPlainLoad) {
    const fault kind = GetParam();
    for (const coding& each : one_coding_per_format()) {
        SCOPED_TRACE(testing::Message() << each);
        const byte_vector file = save_bytes(banded_picture(each.kind), each.save_code());
        if (!load_errors(file).empty()) continue;
        open_file handle(behind_lead(file));
        const auto by_handle = [&](row_catcher& catcher) {
            handle.seek(2);
            return QM_load_FD_CB(handle, lead_size - 2, 1, 1, row_catcher::take_row, row_catcher::take_header,
                                 &catcher);
        };
        const auto from_memory = [&](row_catcher& catcher) {
            return QM_load_mem_CB(file.data(), size_of(file), 1, 1, row_catcher::take_row, row_catcher::take_header,
                                  &catcher);
        };
        // Naming the function type for the first entry settles the type of the list, so the second
        // lambda is converted to it. The order counts: the load by handle goes first and leaves
        // the handle at 2, which the position check also asks of the load from memory.
        for (const auto& load : {std::function<int32_t(row_catcher&)>(by_handle), {from_memory}}) {
            row_catcher expected;
            if (load(expected) != 0) continue;  // a reader of planes, which cannot serve callbacks
            // A row that did not fit would be missing from both sides of the later comparison, so
            // the yardstick must be complete before it is used.
            ASSERT_TRUE(expected.is_whole);
            row_catcher caught;
            sweep(
                kind, [&] { return load(caught); },
                [&](const outcome& run) {
                    // The load from memory never touches the handle. For it, this holds because
                    // the runs by handle before it ended at 2.
                    EXPECT_EQ(handle.position(), 2) << "the handle was moved";
                    // Where the caller's callbacks stopped the load, some readers report the row that was refused.
                    const bool may_be_short = kind == fault::callback || !warnings().empty();
                    // A load that failed has only to stop, and its rows are not looked at. One
                    // that says it succeeded must have handed over every row, unless a fault
                    // struck and either a callback refused or a warning was left. An allocation
                    // that failed without a warning excuses nothing.
                    if (run.result == 0 && !(run.has_failed && may_be_short)) {
                        EXPECT_TRUE(caught == expected) << "the rows handed over are not those of a plain load";
                    }
                });
        }
        if (HasFatalFailure()) return;
    }
}

TEST_P(ThroughCallbacks, ASaveFailsWithAnErrorOrWritesTheFileOfAPlainSave) {
    const fault kind = GetParam();
    if (kind == fault::read) GTEST_SKIP() << "a save of a new file reads nothing";
    for (const coding& each : one_coding_per_format()) {
        SCOPED_TRACE(testing::Message() << each);
        const image source = banded_picture(each.kind);
        save_handle handle(each);
        // Borrows the image declared above it, which is destroyed after it at the end of the
        // loop's pass.
        row_server rows{source};
        const uint32_t code = each.save_code();
        // Twice the plain file and 4096 bytes more: a file of 1000 bytes gets room for 6096. The
        // room is made before the sweep, so a save to memory should meet the fault under test and
        // not the end of the buffer.
        byte_vector memory(size_of(save_bytes(source, code)) * 2 + 4096);
        uint32_t used = 0;

        struct way {
            const char* name;
            bool is_to_handle;
            std::function<int32_t()> save;
            std::function<byte_vector()> saved;
        };
        // The functions hold the handle, rows, memory and counter by reference. All of these
        // belong to the same pass of the loop as the table, so none of them goes before it.
        const std::vector<way> ways = {
            {"to a handle", true,
             [&] { return QM_save_FD_CB(handle, 0, 1, code, row_server::row, row_server::header, &rows); },
             [&] { return handle.saved(); }},
            {"to memory", false,
             [&] {
                 return QM_save_mem_CB(memory.data(), 0, size_of(memory), 0, 1, code, row_server::row,
                                       row_server::header, &rows, &used);
             },
             [&] { return slice(memory, 0, used); }},
            {"to memory by address", false,
             [&] {
                 return QM_save_mem_CB_direct(memory.data(), 0, size_of(memory), 0, 1, code, row_server::address,
                                              row_server::header, &rows, &used);
             },
             [&] { return slice(memory, 0, used); }},
        };
        for (const way& each_way : ways) {
            SCOPED_TRACE(each_way.name);
            // The saves to memory write to no file, so a fault that strikes only there could never
            // be met by them, and the sweep would show nothing.
            if (!each_way.is_to_handle && !reaches_memory(kind)) continue;
            handle.restart();
            // The yardstick is the same way of saving with nothing going wrong, not the file of
            // save_bytes. The handle is emptied before it, and again after its bytes are taken, so
            // that the sweep starts from the same state.
            ASSERT_OK(each_way.save());
            const byte_vector expected = each_way.saved();
            handle.restart();
            sweep(kind, each_way.save, [&](const outcome& run) {
                // Writers report a refusal in their own words, or as a stop.
                if (run.has_failed && kind == fault::callback) {
                    // Only a refusing callback must make the save fail. After another fault the
                    // result is left open, and the file is compared only if no fault was met.
                    EXPECT_NE(run.result, 0) << "a save that the caller's callbacks refused said it succeeded";
                }
                if (!run.has_failed) expect_same_file(each_way.saved(), expected);
                handle.restart();
            });
        }
        if (HasFatalFailure()) return;
    }
}
/// @}

/// @name A caller's file functions that answer fewer bytes than asked, as a pipe or a socket does
/// @{
/// Hands over at most `most` bytes a call, for as long as it lives.
class short_reads {
public:
    explicit short_reads(int32_t most) {
        // Set before the function is registered, so that its first call already finds the limit.
        // The limit and the registration are shared by the whole process, so only one of these
        // objects may live at a time.
        most_ = most;
        EXPECT_OK(QM_file_IO_register(read, nullptr, nullptr));
    }
    ~short_reads() { QM_file_IO_register(nullptr, nullptr, nullptr); }
    short_reads(const short_reads&) = delete;
    short_reads& operator=(const short_reads&) = delete;

private:
    static int32_t QM_CALL read(QM_file file, void* data, int32_t count) {
        // Asked for 512 bytes with a limit of 5, it reads 5 and returns what the system's read
        // returned. A smaller request goes through as it is, so the end of the file is reported as
        // usual.
        return OS_file_read(file, data, std::min(count, most_));
    }
    // Static, since the library passes the function no pointer of the caller's through which it
    // could find an object.
    static inline int32_t most_ = 0;
};

// No fault is made here: a short answer is no error, and a reader has to ask again until it has
// what it needs. One that took the first answer for all there is would fail or lose pixels.
TEST(ShortReadsOfACaller, LoadEveryFormatWhole) {
    for (const coding& each : one_coding_per_format()) {
        SCOPED_TRACE(testing::Message() << each);
        const byte_vector file = save_bytes(banded_picture(each.kind), each.save_code());
        if (!load_errors(file).empty()) continue;
        // The plain pixels and the file in the folder are made before the short reads begin, so
        // that they do not depend on what is being tested.
        const pixel_grid expected = pixels_of(load_bytes(file));
        const temporary_folder folder;
        write_file(folder / "file", file);
        open_file handle(behind_lead(file));
        // With 1, every field of two bytes or more arrives in pieces. With 5, a field of four
        // bytes can come whole while one of eight comes as 5 and 3, which ends a read in the
        // middle of a field.
        for (const int32_t most : {1, 5}) {
            SCOPED_TRACE(testing::Message() << "at most " << most << " bytes a read");
            // Lives for one pass of the loop, so the registration with the limit of 1 is undone
            // before the one with 5 is made.
            const short_reads reads(most);
            image loaded;
            ASSERT_OK(QM_load_file((folder / "file").c_str(), loaded.out()));
            EXPECT_EQ(pixels_of(loaded), expected) << "by name";
            handle.seek(0);
            ASSERT_OK(QM_load_FD(handle, lead_size, 1, 1, loaded.out()));
            EXPECT_EQ(pixels_of(loaded), expected) << "by handle";
            EXPECT_EQ(handle.position(), 0);
        }
        if (HasFatalFailure()) return;
    }
}
/// @}

class Loads : public testing::TestWithParam<fault> {
protected:
    /// By name for the faults of reading, else from memory.
    void sweep_loads(const byte_vector& file, int32_t page = 1) {
        // The expected pixels come from a load by name whichever way is swept, so a sweep from
        // memory also shows that both ways give the same image. The ASSERT leaves only this
        // helper, so callers must look at HasFatalFailure afterwards.
        const fault kind = GetParam();
        write_file(name, file);
        image plain;
        ASSERT_OK(QM_fltr_load_file(name.c_str(), page, plain.out()));
        const pixel_grid expected = pixels_of(plain);
        image loaded;
        sweep(
            kind,
            [&] {
                return kind == fault::read ? QM_fltr_load_file(name.c_str(), page, loaded.out())
                                           : QM_load_mem(file.data(), size_of(file), page, 1, loaded.out());
            },
            [&](const outcome& run) { judge_load(run, loaded, expected); });
    }

    temporary_folder folder;
    // Built from the folder, and so declared after it. Each sweep_loads writes over this one file.
    const std::string name = folder / "file";
};

/// @name Headerless fax data, with the caller's width, height and fill order
/// @{
TEST_P(Loads, HeaderlessFaxData) {
    const fault kind = GetParam();
    const image page = noise_image(40, 12, 1);
    const pixel_grid expected = pixels_of(page);
    struct fax {
        uint32_t format;
        int32_t compression;
    };
    for (const fax each : {fax{QM_FORMAT_G3, QM_COMPRESSION_G3}, fax{QM_FORMAT_G3_2D, QM_COMPRESSION_G3_2D},
                           fax{QM_FORMAT_G4, QM_COMPRESSION_G4}}) {
        for (const uint32_t fill_order : {1U, 2U}) {
            SCOPED_TRACE(testing::Message() << "format " << each.format << ", fill order " << fill_order);
            // The save takes the fill order from this control and the loads take it as an
            // argument. Both must be the same value, or the bits of each byte would be read in the
            // wrong order.
            const scoped_control order(QM_CONTROL_FAX_FILL_ORDER, static_cast<int32_t>(fill_order));
            const byte_vector data = save_bytes(page, QM_SAVE_FORMAT(each.format, each.compression));
            open_file handle(behind_lead(data));
            const auto by_handle = [&](auto load) {
                // These loads have no offset argument and begin where the handle stands, so every
                // run has to put it back to the first byte behind the lead.
                handle.seek(lead_size);
                return load(handle, page.width(), page.height());
            };
            const std::vector<std::pair<const char*, std::function<int32_t(HQUIL*)>>> loads = {
                {"by handle",
                 [&](HQUIL* out) {
                     return by_handle([&](QM_file file, int32_t width, int32_t height) {
                         return QM_load_CCITT_FD(file, width, height, each.compression, fill_order, out);
                     });
                 }},
                {"as raw data by handle",
                 [&](HQUIL* out) {
                     return by_handle([&](QM_file file, int32_t width, int32_t height) {
                         return QM_load_raw_FD(file, width, height, 1, fill_order, each.compression, out);
                     });
                 }},
                {"from memory",
                 [&](HQUIL* out) {
                     return QM_load_CCITT_mem(data.data(), size_of(data), page.width(), page.height(), each.compression,
                                              fill_order, out);
                 }},
            };
            for (const auto& [way, load] : loads) {
                SCOPED_TRACE(way);
                image loaded;
                sweep(
                    kind, [&] { return load(loaded.out()); },
                    [&](const outcome& run) { judge_load(run, loaded, expected); });
            }
            if (HasFatalFailure()) return;
        }
    }
}
/// @}

/// @name The load options, and the pages of a file
/// @{
/// The load options, set for as long as it lives.
struct load_settings {
    const char* name;
    // Zeros for the area and the size mean that the option is off: they are what the destructor of
    // `applied` sets to end them.
    QM_rect_xywh area{};
    int32_t width = 0, height = 0;
    int32_t colors = QM_LOAD_COLORS_UNCHANGED;
};

class applied {
public:
    // The options are kept by the library and reach every load made while this object lives.
    // EXPECT is used because a constructor cannot hold an ASSERT, so a refused option is reported
    // and the test goes on.
    explicit applied(const load_settings& settings) {
        EXPECT_OK(QM_load_rect_set(settings.area.x, settings.area.y, settings.area.width, settings.area.height));
        EXPECT_OK(QM_load_size_set(settings.width, settings.height));
        EXPECT_OK(QM_load_color_reduction_set(settings.colors));
    }
    // Sets the options to their defaults and not to what they were before. Two of these objects
    // must not overlap, as the end of the inner one would also switch off the options of the
    // outer.
    ~applied() {
        QM_load_rect_set(0, 0, 0, 0);
        QM_load_size_set(0, 0);
        QM_load_color_reduction_set(QM_LOAD_COLORS_UNCHANGED);
    }
    applied(const applied&) = delete;
    applied& operator=(const applied&) = delete;
};

TEST_P(Loads, TheLoadOptionsEachTakeTheirOwnPath) {
    // On a picture of 24 by 20, the area that sticks out reaches to column 30 and row 25, so only
    // 4 by 5 pixels of it lie inside. The last entry joins an area, a size that shrinks one way
    // and grows the other (15 by 12 to 9 by 20), and grey.
    const std::vector<load_settings> settings = {
        {"an area", {3, 2, 10, 9}},
        {"an area that sticks out", {20, 15, 10, 10}},
        {"a smaller size", {}, 11, 7},
        {"a larger size", {}, 37, 31},
        {"two colours", {}, 0, 0, QM_LOAD_COLORS_2},
        {"sixteen colours", {}, 0, 0, QM_LOAD_COLORS_16},
        {"256 colours", {}, 0, 0, QM_LOAD_COLORS_256},
        {"grey", {}, 0, 0, QM_LOAD_COLORS_GRAY},
        {"all at once", {2, 1, 15, 12}, 9, 20, QM_LOAD_COLORS_GRAY},
    };
    struct source {
        const char* name;
        byte_vector file;
    };
    const uint32_t tiff = QM_FORMAT_TIFF, bmp = QM_FORMAT_BMP;
    const std::vector<source> sources = {
        {"Group 4 TIFF, which delivers run lists",
         save_bytes(noise_image(24, 20, 1), QM_SAVE_FORMAT(tiff, QM_COMPRESSION_G4))},
        {"BMP of 1 bit", save_bytes(banded_picture(1), bmp)},
        {"BMP of 4 bits", save_bytes(banded_picture(4), bmp)},
        {"BMP of 8 bits", save_bytes(banded_picture(8), bmp)},
        {"TIFF of 16-bit grey", save_bytes(banded_picture(gray16), tiff)},
        {"JPEG", save_bytes(photo_image(24, 20), QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG))},
        {"TIFF of CMYK", save_bytes(banded_picture(cmyk), tiff)},
    };
    for (const source& each : sources) {
        for (const load_settings& set : settings) {
            SCOPED_TRACE(testing::Message() << each.name << ", " << set.name);
            // Set before sweep_loads, whose plain load thus runs under the same options as the
            // swept ones. The files were all saved earlier, with the options off.
            const applied options(set);
            sweep_loads(each.file);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(Loads, ALaterPageOfAFile) {
    for (const int32_t format : formats_that(QM_CAN_SAVE_PAGES | QM_CAN_LOAD_PAGES)) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        // Empties the file, so that nothing of the format before is left for the first save to
        // meet.
        write_file(name, {});
        ASSERT_OK(QM_fltr_save_file(noise_image(30, 22, 1, 1), name.c_str(), code, 1, 1));
        // The save with 1, 1 begins the file and the one with 0, 0 adds a page behind it. The two
        // pages are different noise, so a load that gave the first in place of the second would
        // show.
        ASSERT_OK(QM_fltr_save_file(noise_image(30, 22, 1, 2), name.c_str(), code, 0, 0));
        sweep_loads(read_file(name), 2);
        if (HasFatalFailure()) return;
    }
}
/// @}

/// @name The questions asked of a file by name or in memory, and a page of tiles put together from memory
/// @{
TEST_P(Loads, TheQuestionsBeforeALoadAnswerAsPlainOnesOrFail) {
    const fault kind = GetParam();
    for (const coding& each : one_coding_per_format()) {
        SCOPED_TRACE(testing::Message() << each);
        const byte_vector file = save_bytes(banded_picture(each.kind), each.save_code());
        if (!load_errors(file).empty()) continue;  // a headerless coding, which detection cannot find
        write_file(name, file);
        int32_t plain_format = 0, plain_compression = 0;
        QM_DIB_header plain_header{};
        ASSERT_OK(QM_info_get(name.c_str(), &plain_format, &plain_compression, &plain_header));
        // Opened on the file without the lead, so the detection through a handle seeks to 0 and
        // passes an offset of 0.
        open_file handle(file);

        struct question {
            const char* name;
            std::function<int32_t(int32_t*, int32_t*, QM_DIB_header*)> ask;
            bool reads_a_file = true;
            bool tells_all = false;  ///< the coding and header as well as the format
        };
        const std::vector<question> questions = {
            {"information",
             [&](int32_t* format, int32_t* compression, QM_DIB_header* header) {
                 return QM_info_get(name.c_str(), format, compression, header);
             },
             true, true},
            {"detection by name",
             [&](int32_t* format, int32_t*, QM_DIB_header*) { return QM_fltr_detect_file(name.c_str(), format); }},
            {"detection through a handle",
             [&](int32_t* format, int32_t*, QM_DIB_header*) {
                 handle.seek(0);
                 return QM_fltr_detect_FD(handle, 0, format);
             }},
            {"detection in memory",
             [&](int32_t* format, int32_t*, QM_DIB_header*) {
                 return QM_fltr_detect_mem(file.data(), size_of(file), format);
             },
             false},
        };
        for (const question& asked : questions) {
            SCOPED_TRACE(asked.name);
            // Only the detection in memory reads no file, so it is left out for a fault that
            // cannot reach memory.
            if (!asked.reads_a_file && !reaches_memory(kind)) continue;
            int32_t format = 0, compression = 0;
            QM_DIB_header header{};
            sweep(
                kind,
                [&] {
                    // Clears the answers inside the run, so that an answer of the run before
                    // cannot pass for one of this run.
                    format = compression = 0;
                    header = {};
                    return asked.ask(&format, &compression, &header);
                },
                [&](const outcome& run) {
                    // After a fault the question may fail or still answer, and neither is judged.
                    // A run without one must agree with the plain answers.
                    if (run.has_failed) return;
                    EXPECT_EQ(format, plain_format);
                    // The three detections fill in the format alone. Their compression and header
                    // are still zero and would not match.
                    if (asked.tells_all) {
                        EXPECT_EQ(compression, plain_compression);
                        EXPECT_EQ(std::tie(header.width, header.height, header.bits),
                                  std::tie(plain_header.width, plain_header.height, plain_header.bits));
                    }
                });
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(Loads, APageOfTilesPutTogetherFromMemory) {
    const fault kind = GetParam();
    if (!reaches_memory(kind)) GTEST_SKIP() << "memory has no reads to fail";
    const byte_vector file = [] {
        const scoped_control layout(QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE);
        const scoped_control across(QM_CONTROL_TIFF_TILE_WIDTH, 16), down(QM_CONTROL_TIFF_TILE_HEIGHT, 16);
        return save_bytes(noise_image(40, 20, 8), QM_FORMAT_TIFF);
    }();
    const QM_tile_rect block{1, 2, 2};  // of the three by two
    // The list needs one pointer type, which a bare nullptr would not give it. The null pointer
    // asks for the whole page and the other for the block, and each is compared with a plain load
    // of the same tiles.
    for (const QM_tile_rect* tiles : {static_cast<const QM_tile_rect*>(nullptr), &block}) {
        SCOPED_TRACE(tiles ? "a block" : "every tile");
        image plain;
        ASSERT_OK(QM_load_tiles_stitch_mem(file.data(), size_of(file), 1, tiles, plain.out()));
        const pixel_grid expected = pixels_of(plain);
        image loaded;
        sweep(
            kind, [&] { return QM_load_tiles_stitch_mem(file.data(), size_of(file), 1, tiles, loaded.out()); },
            [&](const outcome& run) {
                // A failure after the first tile hands out the image as far as it got, which is the caller's.
                if (run.result != 0) loaded = image();
                judge_load(run, loaded, expected);
            });
        if (HasFatalFailure()) return;
    }
}
/// @}

/// @name Text files
/// @{
TEST_P(Loads, TextImport) {
    const fault kind = GetParam();
    // Each run lays the whole page out again, and a stop may come at each of its rows: under the emulator the page is
    // laid out at a quarter of the resolution, the same code over a sixteenth of the pixels.
    std::optional<scoped_control> across, down;
    if (runs_emulated) {
        // Made inside the optionals so that the controls outlast this block and hold until the
        // test ends, for the plain imports as much as for the swept ones.
        across.emplace(QM_CONTROL_TEXT_X_RESOLUTION, 50);
        down.emplace(QM_CONTROL_TEXT_Y_RESOLUTION, 50);
    }
    // The form feed ends the first page, so the text gives the two pages that the loop below asks
    // for. The tab and the line ends are there to be laid out as well.
    write_file(name, bytes_of("A first line\r\n\tand a second\r\n\fA page of its own\r\n"));
    image plain;
    // This first import only finds out whether text can be laid out here at all. The test is
    // skipped for the platform error alone; another error, or more than one, makes it fail.
    if (QM_ascii_import(name.c_str(), 1, plain.out()) != 0) {
        ASSERT_EQ(errors(), codes{QM_ERR_PLATFORM});
        GTEST_SKIP() << "no fonts to lay text out with";
    }
    for (const int32_t page : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        ASSERT_OK(QM_ascii_import(name.c_str(), page, plain.out()));
        const pixel_grid expected = pixels_of(plain);
        image loaded;
        sweep(
            kind, [&] { return QM_ascii_import(name.c_str(), page, loaded.out()); },
            [&](const outcome& run) { judge_load(run, loaded, expected); });
        int32_t width = 0;
        // Nothing is asked of the width or the result: this sweep only takes the call through its
        // failures.
        sweep(kind, [&] { return QM_ascii_page_width_get(name.c_str(), &width); }, [](const outcome&) {});
        if (HasFatalFailure()) return;
    }
}
/// @}

/// @name Save controls that take a path of their own, and pages put into a file that holds some
/// @{
class Saves : public testing::TestWithParam<fault> {
protected:
    temporary_folder folder;
    const std::string name = folder / "file";
};

TEST_P(Saves, UnderTheControlsThatChangeHowAWriterWorks) {
    const fault kind = GetParam();
    struct controlled {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> controls;
        uint32_t format;
        form kind = 24;
        // Copies the value of `kind` instead of holding on to the entry, because entries are
        // copied into the table and a pointer to the first one would be left hanging. Members are
        // set in the order they are declared, so `kind` has to stand before this one.
        std::function<image()> source = [kind = kind] { return banded_picture(kind); };
    };
    const auto jpeg = QM_SAVE_FORMAT(QM_FORMAT_JPEG, QM_COMPRESSION_JPEG);
    const auto tiff = uint32_t{QM_FORMAT_TIFF};
    const auto photo = [] { return photo_image(24, 20); };
    const std::vector<controlled> table = {
        {"JPEG of low quality", {{QM_CONTROL_JPEG_QUALITY, 20}}, jpeg, 24, photo},
        {"progressive JPEG", {{QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_PROGRESSIVE}}, jpeg, 24, photo},
        {"lossless JPEG", {{QM_CONTROL_JPEG_MODE, QM_JPEG_MODE_LOSSLESS}}, jpeg, 24, photo},
        {"JPEG with tables of its own", {{QM_CONTROL_JPEG_OPTIMIZE, 1}}, jpeg, 24, photo},
        {"TIFF of tiles",
         {{QM_CONTROL_TIFF_LAYOUT, QM_TIFF_LAYOUT_TILES_BY_SIZE},
          {QM_CONTROL_TIFF_TILE_WIDTH, 16},
          {QM_CONTROL_TIFF_TILE_HEIGHT, 16}},
         tiff},
        {"TIFF of small strips", {{QM_CONTROL_TIFF_ONE_STRIP, 0}, {QM_CONTROL_TIFF_STRIP_SIZE, 100}}, tiff},
        {"TIFF of planes", {{QM_CONTROL_TIFF_PLANAR, 1}}, tiff},
        {"TIFF with its directory last", {{QM_CONTROL_TIFF_DIRECTORY_LAST, 1}}, tiff},
        {"big-endian TIFF", {{QM_CONTROL_TIFF_BIG_ENDIAN, 1}}, tiff},
        {"TIFF of the old JPEG", {{QM_CONTROL_TIFF_NEW_JPEG, 0}}, QM_SAVE_FORMAT(tiff, QM_COMPRESSION_JPEG)},
        {"fax TIFF",
         {{QM_CONTROL_TIFF_CLASS_F, 1}},
         QM_SAVE_FORMAT(tiff, QM_COMPRESSION_G3),
         1,
         [] {
             // 1728 pixels across at 204 by 196 dots per inch are the line and the fine resolution
             // of a Group 3 fax. Three rows are enough and keep the sweep short.
             image page = noise_image(1728, 3, 1);
             EXPECT_OK(QM_image_resolution_set(page, 204, 1, 196, 1, QM_UNIT_INCH));
             return page;
         }},
        {"Group 3 of a larger K",
         {{QM_CONTROL_FAX_K_FACTOR, 4}},
         QM_SAVE_FORMAT(QM_FORMAT_G3_2D, QM_COMPRESSION_G3_2D),
         1},
        {"PNG without compression", {{QM_CONTROL_PNG_LEVEL, 0}}, QM_FORMAT_PNG},
        {"run-length SGI", {{QM_CONTROL_SGI_RUN_LENGTH, 1}}, QM_FORMAT_SGI},
        {"BMP of the short header", {{QM_CONTROL_BMP_HEADER, 0}}, QM_FORMAT_BMP, 8},
        {"BMP of the long header", {{QM_CONTROL_BMP_HEADER, 2}}, QM_FORMAT_BMP, 8},
        {"BMP from the top", {{QM_CONTROL_BMP_TOP_DOWN, 1}}, QM_FORMAT_BMP},
        {"EPS with a preview", {{QM_CONTROL_EPS_PREVIEW, 1}}, QM_FORMAT_EPS},
        {"TGA of 16 bits", {{QM_CONTROL_TGA_16_BITS, 1}}, QM_FORMAT_TGA},
        {"XWD of an XY bitmap", {{QM_CONTROL_XWD_PIXMAP_KIND, 0}}, QM_FORMAT_XWD, 1},
        {"XWD of an XY pixmap", {{QM_CONTROL_XWD_PIXMAP_KIND, 1}}, QM_FORMAT_XWD, 8},
        {"PICT of the first version", {{QM_CONTROL_PICT_VERSION_1, 1}}, QM_FORMAT_PICT, 1},
    };
    for (const controlled& each : table) {
        SCOPED_TRACE(each.name);
        std::vector<std::unique_ptr<scoped_control>> set;
        set.reserve(each.controls.size());
        // Held by pointer, so the vector never has to copy or move a control. All of them end with
        // this pass of the loop, in no promised order, so an entry should name each control only
        // once.
        for (const auto& [code, value] : each.controls) set.push_back(std::make_unique<scoped_control>(code, value));
        const image source = each.source();
        const pixel_grid before = pixels_of(source);
        // Saved while the controls are set, as the swept saves are. Made before them, it would be
        // the writer's ordinary file and the comparison would fail.
        const byte_vector expected = save_bytes(source, each.format);
        sweep(
            kind, [&] { return QM_fltr_save_file(source, name.c_str(), each.format, 1, 1); },
            [&](const outcome& run) {
                EXPECT_EQ(pixels_of(source), before) << "the failed save changed its image";
                if (!run.has_failed) expect_same_file(read_file(name), expected);
            });
        if (HasFatalFailure()) return;
    }
}

TEST_P(Saves, TheSizeOfASaveIsThatOfTheFileAPlainSaveWrites) {
    const fault kind = GetParam();
    if (!reaches_memory(kind)) GTEST_SKIP() << "the size is counted without a file";
    for (const coding& each : one_coding_per_format()) {
        SCOPED_TRACE(testing::Message() << each);
        const image source = banded_picture(each.kind);
        const pixel_grid before = pixels_of(source);
        uint32_t plain = 0;
        // The yardstick is a count made with no fault, not the length of a file that was written.
        ASSERT_OK(QM_save_file_size_calc(source, each.save_code(), &plain));
        uint32_t size = 0;
        sweep(
            kind,
            [&] {
                // Set back in each run, so that a count that returns success without an answer
                // cannot pass with the number of the run before.
                size = 0;
                return QM_save_file_size_calc(source, each.save_code(), &size);
            },
            [&](const outcome& run) {
                EXPECT_EQ(pixels_of(source), before) << "the count changed its image";
                if (!run.has_failed) {
                    EXPECT_EQ(size, plain);
                }
            });
        if (HasFatalFailure()) return;
    }
}

// Pages are numbered from 1. If the pages cannot be counted, the failure is recorded and the list
// is empty, so a comparison with pages that should be there fails too.
std::vector<pixel_grid> pages_in(const byte_vector& file) {
    int32_t count = 0;
    EXPECT_OK(QM_page_count_get_mem(file.data(), size_of(file), &count));
    std::vector<pixel_grid> pages;
    for (int32_t page = 1; page <= count; ++page) pages.push_back(pixels_of(load_bytes(file, page)));
    return pages;
}

/// A file of two pages in each format that adds pages.
std::vector<std::pair<int32_t, byte_vector>> files_of_two_pages(const std::string& name) {
    std::vector<std::pair<int32_t, byte_vector>> files;
    for (const int32_t format : formats_that(QM_CAN_SAVE_PAGES | QM_CAN_SAVE)) {
        const auto code = static_cast<uint32_t>(format);
        EXPECT_OK(QM_fltr_save_file(noise_image(30, 22, 1, 1), name.c_str(), code, 1, 1));
        EXPECT_OK(QM_fltr_save_file(noise_image(30, 22, 1, 2), name.c_str(), code, 0, 0));
        // The bytes are taken at once, as the next format is saved under the same name.
        files.emplace_back(format, read_file(name));
    }
    return files;
}

TEST_P(Saves, APagePutInFrontKeepsTheFileWhole) {
    const fault kind = GetParam();
    const image added = noise_image(30, 22, 1, 3);
    // All the files are made before the first pass begins, so the loop is free to write over the
    // name they were made under.
    for (const auto& [format, original] : files_of_two_pages(name)) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        // Where the format puts the page, the plain save tells.
        write_file(name, original);
        ASSERT_OK(QM_fltr_save_file(added, name.c_str(), code, 1, 0));
        const std::vector<pixel_grid> expected = pages_in(read_file(name));
        // Two pages and the new one. If the plain save had replaced the file or dropped a page,
        // the sweep would be measured against a wrong result.
        ASSERT_EQ(expected.size(), 3U);
        write_file(name, original);
        sweep(
            kind, [&] { return QM_fltr_save_file(added, name.c_str(), code, 1, 0); },
            [&](const outcome& run) {
                if (run.has_failed) {
                    // Compared byte by byte, not by pixels: once a fault has struck, the file must
                    // be just as it was, whatever result the save gave.
                    EXPECT_EQ(read_file(name), original) << "a failed save changed the pages already there";
                } else {
                    EXPECT_EQ(pages_in(read_file(name)), expected);
                }
                // A clean run has left three pages, and saving onto those would give four. Each
                // run has to start from the same two.
                write_file(name, original);
            });
        if (HasFatalFailure()) return;
    }
}

/// Makes an open file hold these bytes, and stand at its start.
void refill(QM_file file, const byte_vector& contents) {
    // Returns void for the sake of the ASSERTs. After the cut the position may lie beyond the end,
    // and writing there would leave a gap, so the seek comes before the write. The count written
    // is checked, as a short write would leave a damaged file to start from. The last seek puts
    // the handle where the saves begin.
    ASSERT_TRUE(OS_file_truncate(file, 0));
    OS_file_seek(file, 0, QM_SEEK_START);
    ASSERT_EQ(OS_file_write(file, contents.data(), static_cast<int32_t>(contents.size())),
              static_cast<int32_t>(contents.size()));
    OS_file_seek(file, 0, QM_SEEK_START);
}

TEST_P(Saves, APageAddedThroughAHandleKeepsThoseBefore) {
    const fault kind = GetParam();
    const image added = noise_image(30, 22, 1, 3);
    for (const auto& [format, original] : files_of_two_pages(name)) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const auto code = static_cast<uint32_t>(format);
        const std::vector<pixel_grid> before = pages_in(original);
        open_file handle;
        refill(handle, original);
        ASSERT_OK(QM_save_FD(added, handle, 0, 1, code));
        const std::vector<pixel_grid> expected = pages_in(handle.contents());
        ASSERT_EQ(expected.size(), 3U);
        refill(handle, original);
        sweep(
            kind, [&] { return QM_save_FD(added, handle, 0, 1, code); },
            [&](const outcome& run) {
                // Counted and loaded anew from the handle after every run, so the file must still
                // be readable even where the save broke off.
                std::vector<pixel_grid> after = pages_in(handle.contents());
                if (!run.has_failed) {
                    EXPECT_EQ(after, expected);
                } else {
                    // Through a handle there is no spare file: the new page may stay behind, but no page before.
                    after.resize(std::min(after.size(), before.size()));
                    // Only as many pages as were there before are compared. If three are found,
                    // the third is dropped and the first two must match. If only one is left, the
                    // list stays at one and differs from the two expected.
                    EXPECT_EQ(after, before) << "a failed save lost a page that was there";
                }
                refill(handle, original);
            });
        if (HasFatalFailure()) return;
    }
}
/// @}

INSTANTIATE_TEST_SUITE_P(Faults, ThroughHandles, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return shown_of(info.param); });

// The callback fault is for ThroughCallbacks alone, because only its tests give the library
// row_server and row_catcher, the callbacks that ask whether to fail.
constexpr fault every_fault_and_callbacks[] = {fault::allocation, fault::read,      fault::write,
                                               fault::progress,   fault::container, fault::callback};
INSTANTIATE_TEST_SUITE_P(Faults, Saves, testing::ValuesIn(every_fault),
                         [](const testing::TestParamInfo<fault>& info) { return shown_of(info.param); });

// The value also picks the way in sweep_loads: the read fault goes through a file by name, the
// others of this list through memory.
INSTANTIATE_TEST_SUITE_P(Faults, Loads, testing::ValuesIn(reading_faults),
                         [](const testing::TestParamInfo<fault>& info) { return shown_of(info.param); });

INSTANTIATE_TEST_SUITE_P(Faults, ThroughCallbacks, testing::ValuesIn(every_fault_and_callbacks),
                         [](const testing::TestParamInfo<fault>& info) { return shown_of(info.param); });

}  // namespace
}  // namespace qm::test
