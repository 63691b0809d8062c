// Runs a call again and again with one more thing going wrong each time: an allocation refused, a read or write of a
// file failing, or the progress callback answering "stop". Every run must fail cleanly: an error, no tagged block or
// file handle left behind. Where the call no longer meets the failure, it must succeed.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/formats.hpp"
#include "support/images.hpp"

namespace qm::test {

enum class fault {
    allocation,  ///< the n-th tagged allocation or growth, of any size, fails: QM_ERR_NO_MEMORY (or ALLOC_FAILED)
    read,        ///< from the n-th read of a handle on, every read fails, as when a device goes away
    write,       ///< from the n-th write of a handle on, every write fails, as on a full disk
    progress,    ///< the n-th progress call answers "stop": the error is QM_ERR_INTERRUPTED
    container,   ///< the n-th allocation of a standard container throws: an error of memory, as for allocation
    callback,    ///< the n-th call of a test's own callback that asks `callback_fails()` answers with an error
};
std::ostream& operator<<(std::ostream& out, fault shown);

inline constexpr fault every_fault[] = {fault::allocation, fault::read, fault::write, fault::progress,
                                        fault::container};

/// Those that reach a load, which writes nothing.
inline constexpr fault reading_faults[] = {fault::allocation, fault::read, fault::progress, fault::container};

/// Those that reach work on memory alone, which reads and writes no handle and reports no progress.
inline constexpr fault memory_faults[] = {fault::allocation, fault::container};

/// Those that reach work on memory alone that reports progress.
inline constexpr fault memory_and_progress_faults[] = {fault::allocation, fault::container, fault::progress};

/// For the callbacks that a test hands to the library: whether this call is the one that fails. Always false but under
/// a callback fault, which every_fault leaves out as only some calls take callbacks of the test.
bool callback_fails();

/// How one run ended.
struct outcome {
    int32_t result = 0;  ///< the error count that the call returned
    bool has_failed = false;
};

/// Which runs a sweep takes, and what it lets them do.
struct sweep_plan {
    /// The numbers of the events that fail, one run each, rising; empty takes 1, 2, and so on. The last must lie past
    /// the call's events, so that its run meets no failure.
    std::vector<int32_t> numbers;
    /// A run that met the failure may still succeed: a warning whose text finds no room is pushed without it, and the
    /// load stays whole. `after` then judges the result against that of a run without the fault.
    bool may_succeed_despite_fault = false;
};

/// Runs `call` with the first event of `kind` failing, then the second, and so on, until a run meets no failure; that
/// run must succeed. Each run that met the failure must return an error (an error of memory for an allocation,
/// QM_ERR_INTERRUPTED for a stop; a load that lost its reads may keep what it read, with a warning, which `after`
/// judges) and leave no tagged block and no open file behind. `after` runs after every run, the last one
/// included. Gives the number of runs that failed.
int32_t sweep(fault kind, const std::function<int32_t()>& call, const std::function<void(const outcome&)>& after,
              const sweep_plan& plan = {});

/// Each run of a stop sweep decodes the page again up to the stop, so a page of more rows than this is stopped at its
/// first and last progress calls and at a few between, not at every one: those of the larger Photo CD pages would take
/// minutes, through the same lines again and again.
inline constexpr int32_t most_rows_stopped = 1000;

/// The plan of a sweep of a load of a page of `rows`: every event, or for a stop sweep of a tall page a sample of the
/// progress calls that a plain run of `call` makes.
sweep_plan plan_for_page(fault kind, int32_t rows, const std::function<int32_t()>& call);

/// The formats that can do all of these QM_CAN_ things.
std::vector<int32_t> formats_that(uint32_t capabilities);

/// The 32-bit Windows tests run under an emulator, many times slower than the others, so their sweeps take fewer cases:
/// the code that they leave out is the same as the 64-bit build's, which sweeps it in full.
#if defined(_WIN32) && !defined(_WIN64)
inline constexpr bool runs_emulated = true;
#else
inline constexpr bool runs_emulated = false;
#endif

/// The forms of image that the sweeps take: under the emulator, 1 bit, run lists, 8 and 24 bits.
inline std::vector<form> swept_forms() {
    if (runs_emulated) return {1, run_lists, 8, 24};
    return every_form;
}

/// A format, one of its codings, and the form of image that it is saved from.
struct coding {
    uint32_t format = 0;
    int32_t compression = 0;
    form kind = 24;

    uint32_t save_code() const { return QM_SAVE_FORMAT(format, static_cast<uint32_t>(compression)); }
};
std::ostream& operator<<(std::ostream& out, const coding& shown);

/// Diagonal bands 24 pixels wide, so that every coding has both runs and changes to work on.
image banded_picture(form kind, int32_t height = 20);

/// What the writers accept of each form, as the format lists and the writers tell it: 24, 8, 4 and 1 bits first, then
/// CMYK, 32 bits and the two kinds of 16 bits. Under the emulator each format and coding is taken from the first form
/// that it has only.
std::vector<coding> every_saved_coding();

/// The first of those for each format.
std::vector<coding> one_coding_per_format();

/// The first of those for each format and coding.
std::vector<coding> one_form_per_coding();

/// The I/O faults reach a save or load only through a handle; the others through every form.
inline bool reaches_memory(fault kind) { return kind != fault::read && kind != fault::write; }

/// The pages of the file `name`, each loaded by itself.
std::vector<pixel_grid> pages_of(const std::string& name);

/// Writes `file` to `name` and loads it from there and, where `kind` reaches memory, from memory: a failed load hands
/// out no image, and one that succeeds gives what a plain load gives (or keeps what it read, with a warning). The
/// questions that come before a load, its page's information and the page count, meet the same failures and answer
/// as plain ones when they succeed.
void sweep_load(fault kind, const std::string& name, const byte_vector& file);

/// Adds `added` as a page to the file `name` of format `code`, which holds pages already: a failed save leaves the
/// file byte for byte, one that succeeds puts the page after the others, which stay as they were.
void sweep_page_added(fault kind, const std::string& name, uint32_t code, HQUIL added);

}  // namespace qm::test
