#include "faults/sweep.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <thread>

#include "core/memory.hpp"
#include "faults/open_files.hpp"
#include "os/file.hpp"
#include "support/files.hpp"
#include "support/probes.hpp"

namespace qm::test {
namespace {

/// No sweep of these small pictures needs more runs; one that does is taken for a loop without end.
constexpr int32_t most_runs = 20000;

/// The library's own file functions, with the transfers counted and failing from a chosen one on.
struct failing_files {
    static inline int32_t reads = 0, writes = 0;
    static inline int32_t failing_read = 0, failing_write = 0;

    static bool fails(int32_t& count, int32_t failing) { return ++count >= failing && failing > 0; }

    static int32_t QM_CALL read(QM_file file, void* data, int32_t count) {
        if (fails(reads, failing_read)) return -1;
        return OS_file_read(file, data, count);
    }
    static int32_t QM_CALL write(QM_file file, const void* data, int32_t count) {
        if (fails(writes, failing_write)) return -1;
        return OS_file_write(file, data, count);
    }
};

/// The calls of the test's callbacks while a callback fault is armed, and the one that fails.
int32_t callback_calls = 0;
int32_t failing_callback = 0;

/// The allocations of operator new while a container fault is armed, and the one that throws. Only the thread that
/// runs the call counts: the library makes no threads of its own, and the servers of some tests run on theirs.
std::atomic<int32_t> container_allocations = 0;
std::atomic<int32_t> throwing_allocation = 0;
std::atomic<std::thread::id> swept_thread;

/// Sets up the n-th failure of one kind for as long as it lives, and tells afterwards whether the call met it.
class armed_fault {
public:
    armed_fault(fault kind, int32_t number) : kind_(kind), number_(number) {
        failing_files::reads = failing_files::writes = 0;
        failing_files::failing_read = kind == fault::read ? number : 0;
        failing_files::failing_write = kind == fault::write ? number : 0;
        keeping_errors([] { QM_file_IO_register(failing_files::read, failing_files::write, OS_file_seek); });
        if (kind == fault::progress) stops_.emplace(static_cast<size_t>(number));
        container_allocations = 0;
        swept_thread = std::this_thread::get_id();
        throwing_allocation = kind == fault::container ? number : 0;
        callback_calls = 0;
        failing_callback = kind == fault::callback ? number : 0;
        mem_refuse_allocation(kind == fault::allocation ? number : 0);
    }

    ~armed_fault() {
        keeping_errors([] { QM_file_IO_register(nullptr, nullptr, nullptr); });
        if (!allocations_) mem_refuse_allocation(0);
    }

    armed_fault(const armed_fault&) = delete;
    armed_fault& operator=(const armed_fault&) = delete;

    /// Call once, right after the call under test.
    bool was_met() {
        allocations_ = mem_refuse_allocation(0);
        throwing_allocation = 0;
        failing_callback = 0;
        switch (kind_) {
            case fault::allocation: return *allocations_ >= number_;
            case fault::read: return failing_files::reads >= number_;
            case fault::write: return failing_files::writes >= number_;
            case fault::progress: return stops_ && stops_->calls.size() >= static_cast<size_t>(number_);
            case fault::container: return container_allocations >= number_;
            case fault::callback: return callback_calls >= number_;
        }
        return false;
    }

private:
    fault kind_;
    int32_t number_;
    std::optional<progress_log> stops_;
    std::optional<int32_t> allocations_;
};

/// Frees and counts the tags made from `first` to before `end` that still hold blocks.
int32_t leaked_tags(uint32_t first, uint32_t end) {
    int32_t leaks = 0;
    for (uint32_t tag = first; tag != end; ++tag) leaks += QPb_VF_mem_free_all(tag) > 0;
    return leaks;
}

void expect_error_of(fault kind, int32_t result) {
    switch (kind) {
        case fault::container:  // the tagged allocator's own records are kept in containers
        case fault::allocation: {
            // Records, run-list areas and the picture reader's table of records have codes of their own.
            const codes found = errors();
            const int32_t first = found.empty() ? 0 : found.front();
            const bool has_own_code = first == QM_ERR_ALLOC_FAILED || first == QM_ERR_TIFF_REALLOC;
            EXPECT_ERROR(result, has_own_code ? first : QM_ERR_NO_MEMORY);
            break;
        }
        case fault::progress: {
            EXPECT_NE(result, 0);
            const codes found = errors();
            EXPECT_NE(std::ranges::find(found, QM_ERR_INTERRUPTED), found.end()) << testing::PrintToString(found);
            break;
        }
        case fault::write: EXPECT_NE(result, 0) << "a save that could not write said it succeeded"; break;
        case fault::read: break;      // the caller knows whether what was read may be kept
        case fault::callback: break;  // a load stops without an error where the caller's callback asks it to
    }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, fault shown) {
    constexpr const char* names[] = {"allocation", "read", "write", "progress", "container", "callback"};
    return out << names[static_cast<int>(shown)];
}

bool callback_fails() { return failing_callback > 0 && ++callback_calls == failing_callback; }

std::ostream& operator<<(std::ostream& out, const coding& shown) {
    return out << "format " << shown.format << ", coding " << shown.compression << ", " << shown.kind;
}

image banded_picture(form kind, int32_t height) {
    return make_image(24, height, kind, [kind](int32_t x, int32_t y) {
        const uint32_t band = static_cast<uint32_t>(x * 11 + y * 7);
        if (kind.bits <= 8) return band % (1U << kind.bits);
        if (kind.bits == 16)
            return kind.storage == QM_STORAGE_GRAY16 ? band * 0x0105U & 0xFFFFU : band * 0x0421U & 0x7FFFU;
        if (kind.bits == 24) return band * 0x010305U & 0xFFFFFFU;
        return band * 0x01030507U;
    });
}

std::vector<coding> every_saved_coding() {
    const form forms[] = {24, 8, 4, 1, cmyk, 32, gray16, 16};
    std::vector<coding> codings;
    for (const form& kind : forms) {
        const image source = banded_picture(kind);
        for (const int32_t format : formats_that(QM_CAN_SAVE)) {
            for (const int32_t compression : compressions_of(format, kind.bits)) {
                const coding candidate{static_cast<uint32_t>(format), compression, kind};
                const bool is_taken = std::ranges::any_of(codings, [&](const coding& taken) {
                    return taken.format == candidate.format && taken.compression == candidate.compression;
                });
                if (runs_emulated && is_taken) continue;
                if (save_errors(source, candidate.save_code()).empty()) codings.push_back(candidate);
            }
        }
    }
    return codings;
}

namespace {

/// The first of every_saved_coding() in each class that `is_same` makes.
std::vector<coding> first_codings(bool (*is_same)(const coding&, const coding&)) {
    std::vector<coding> codings;
    for (const coding& each : every_saved_coding()) {
        if (std::ranges::none_of(codings, [&](const coding& taken) { return is_same(taken, each); }))
            codings.push_back(each);
    }
    return codings;
}

}  // namespace

std::vector<coding> one_coding_per_format() {
    return first_codings([](const coding& one, const coding& other) { return one.format == other.format; });
}

std::vector<coding> one_form_per_coding() {
    return first_codings([](const coding& one, const coding& other) {
        return one.format == other.format && one.compression == other.compression;
    });
}

std::vector<int32_t> formats_that(uint32_t capabilities) {
    int32_t count = 0;
    EXPECT_OK(QM_fltr_formatlist_get(capabilities, nullptr, 0, &count));
    std::vector<int32_t> formats(static_cast<size_t>(count));
    EXPECT_OK(QM_fltr_formatlist_get(capabilities, formats.data(), count, &count));
    formats.resize(static_cast<size_t>(std::max(count, 0)));
    std::ranges::sort(formats);
    return formats;
}

sweep_plan plan_for_page(fault kind, int32_t rows, const std::function<int32_t()>& call) {
    if (kind != fault::progress || rows <= most_rows_stopped) return {};
    // About a dozen stops of a tall page, at odd steps that fall on other rows of each strip, band or pass; under the
    // emulator the first, one in the middle and the last.
    constexpr int32_t stops = runs_emulated ? 2 : 12;
    int32_t count = 0;
    {
        progress_log counted;
        call();
        count = static_cast<int32_t>(counted.calls.size());
    }
    const int32_t step = count / stops | 1;
    sweep_plan plan{.numbers = {1}};
    for (int32_t number = step + 1; number < count; number += step) plan.numbers.push_back(number);
    if (count > 1) plan.numbers.push_back(count);
    plan.numbers.push_back(count + 1);
    return plan;
}

int32_t sweep(fault kind, const std::function<int32_t()>& call, const std::function<void(const outcome&)>& after,
              const sweep_plan& plan) {
    const auto numbers = static_cast<int32_t>(plan.numbers.size());
    const int32_t runs = plan.numbers.empty() ? most_runs : numbers;
    for (int32_t index = 0; index < runs; ++index) {
        const int32_t number = plan.numbers.empty() ? index + 1 : plan.numbers[static_cast<size_t>(index)];
        SCOPED_TRACE(testing::Message() << kind << " " << number << " fails");
        const size_t files = open_file_count();
        const uint32_t first_tag = QPb_VF_mem_unique_tag_get();

        outcome run;
        {
            armed_fault armed(kind, number);
            run.result = call();
            run.has_failed = armed.was_met();
        }
        // Tags are counted up, so those of the call lie in this range; `after` makes its own beyond it.
        const uint32_t end_tag = QPb_VF_mem_unique_tag_get();
        if (!run.has_failed) {
            EXPECT_OK(run.result);
            after(run);
            return index;
        }
        if (run.result != 0 || !plan.may_succeed_despite_fault) expect_error_of(kind, run.result);
        after(run);
        EXPECT_EQ(leaked_tags(first_tag, end_tag), 0) << "tagged memory was left behind";
        EXPECT_EQ(open_file_count(), files) << "a file was left open: " << open_files_shown();
        if (testing::Test::HasFatalFailure()) return index + 1;
    }
    if (plan.numbers.empty()) {
        ADD_FAILURE() << "the call still met the failure after " << most_runs << " runs";
    } else {
        ADD_FAILURE() << "the call met the failure at its last planned number, " << plan.numbers.back();
    }
    return runs;
}

std::vector<pixel_grid> pages_of(const std::string& name) {
    int32_t count = 0;
    EXPECT_OK(QM_page_count_get(name.c_str(), &count));
    std::vector<pixel_grid> pages;
    for (int32_t number = 1; number <= count; ++number) {
        image loaded;
        EXPECT_OK(QM_fltr_load_file(name.c_str(), number, loaded.out()));
        pages.push_back(pixels_of(loaded));
    }
    return pages;
}

void sweep_load(fault kind, const std::string& name, const byte_vector& file) {
    write_file(name, file);
    const pixel_grid expected = pixels_of(load_bytes(file));
    image loaded;
    const auto judge = [&](const outcome& run) {
        if (run.result != 0) {
            EXPECT_EQ(loaded, nullptr) << "a failed load handed out an image";
        } else if (!run.has_failed || warnings().empty()) {
            EXPECT_EQ(pixels_of(loaded), expected) << "a load said it succeeded with pixels missing";
        }
        loaded = image();
    };
    sweep(kind, [&] { return QM_load_file(name.c_str(), loaded.out()); }, judge);
    if (reaches_memory(kind)) {
        sweep(
            kind, [&] { return QM_load_mem(file.data(), static_cast<uint32_t>(file.size()), 1, 1, loaded.out()); },
            judge);
    }

    int32_t format = 0, compression = 0, pages = 0, plain_pages = 0;
    QM_DIB_header header{};
    EXPECT_OK(QM_page_count_get(name.c_str(), &plain_pages));
    sweep(
        kind, [&] { return QM_fltr_pageinfo_get(name.c_str(), 1, &format, &compression, &header); },
        [&](const outcome& run) {
            if (!run.has_failed) {
                EXPECT_EQ(header.width, expected.width);
            }
        });
    sweep(
        kind, [&] { return QM_page_count_get(name.c_str(), &pages); },
        [&](const outcome& run) {
            if (!run.has_failed) {
                EXPECT_EQ(pages, plain_pages);
            }
        });
}

void sweep_page_added(fault kind, const std::string& name, uint32_t code, HQUIL added) {
    const byte_vector original = read_file(name);
    const std::vector<pixel_grid> before = pages_of(name);
    sweep(
        kind, [&] { return QM_fltr_save_file(added, name.c_str(), code, 0, 0); },
        [&](const outcome& run) {
            if (run.has_failed) {
                EXPECT_EQ(read_file(name), original) << "a failed save changed the pages already there";
                write_file(name, original);
                return;
            }
            std::vector<pixel_grid> after = pages_of(name);
            ASSERT_EQ(after.size(), before.size() + 1);
            EXPECT_EQ(after.back(), pixels_of(added));
            after.pop_back();
            EXPECT_EQ(after, before);
        });
}

}  // namespace qm::test

// The library's containers get their memory here, as the test holds the library's code.
void* operator new(std::size_t size) {
    using qm::test::container_allocations, qm::test::swept_thread, qm::test::throwing_allocation;
    const int32_t throwing = throwing_allocation.load(std::memory_order_relaxed);
    if (throwing > 0 && std::this_thread::get_id() == swept_thread.load(std::memory_order_relaxed) &&
        ++container_allocations == throwing) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(std::max<std::size_t>(size, 1))) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
