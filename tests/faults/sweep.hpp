// Runs a call again and again with one more thing going wrong each time: an allocation refused, a read or write of a
// file failing, or the progress callback answering "stop". Every run must fail cleanly: an error, no tagged block or
// file handle left behind. Where the call no longer meets the failure, it must succeed.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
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

/// For the callbacks that a test hands to the library: whether this call is the one that fails. Always false but under
/// a callback fault, which every_fault leaves out as only some calls take callbacks of the test.
bool callback_fails();

/// How one run ended.
struct outcome {
    int32_t result = 0;  ///< the error count that the call returned
    bool has_failed = false;
};

/// Runs `call` with the first event of `kind` failing, then the second, and so on, until a run meets no failure; that
/// run must succeed. Each run that met the failure must return an error (an error of memory for an allocation,
/// QM_ERR_INTERRUPTED for a stop; a load that lost its reads may keep what it read, with a warning, which `after`
/// judges) and leave no tagged block and no open file behind. `after` runs after every run, the last one
/// included. Gives the number of runs that failed.
int32_t sweep(fault kind, const std::function<int32_t()>& call, const std::function<void(const outcome&)>& after);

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

/// Diagonal bands of 24 by 20 pixels, so that every coding has both runs and changes to work on.
image banded_picture(form kind);

/// What the writers accept of each form, as the format lists and the writers tell it: 24, 8, 4 and 1 bits first, then
/// CMYK, 32 bits and the two kinds of 16 bits. Under the emulator each format and coding is taken from the first form
/// that it has only.
std::vector<coding> every_saved_coding();

/// The first of those for each format.
std::vector<coding> one_coding_per_format();

/// The I/O faults reach a save or load only through a handle; the others through every form.
inline bool reaches_memory(fault kind) { return kind != fault::read && kind != fault::write; }

}  // namespace qm::test
