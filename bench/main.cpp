// Runs the registered jobs and prints a row for each: the library's processor time over the peer's, and the limit
// that the ratio must keep to. scripts/bench prints the heading above the rows of all programs.
#include <malloc.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <variant>
#include <vector>

#include "bench.hpp"

namespace qm::bench {
namespace {

struct timed_job {
    std::string name;
    std::string peer_name;
    double target_ratio;
    double size_limit;

    /// A job may be timed against more than one peer, so the peer is part of each contender's name.
    std::string contender(const char* side) const { return name + "/" + peer_name + "/" + side; }
};

struct counted_job {
    std::string name;
    std::string needed_name;
    double limit;
    std::function<tally::counts()> count;
};

/// In the order of registration, which is the order of the rows.
std::vector<std::variant<timed_job, counted_job>>& jobs() {
    static std::vector<std::variant<timed_job, counted_job>> all;
    return all;
}

std::string with_unit(double value, const char* format) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), format, value);
    return text.data();
}

/// Milliseconds with two decimals, or microseconds for the shortest jobs, whose milliseconds would round to nothing.
std::string duration_text(double milliseconds) {
    return milliseconds < 0.1 ? with_unit(milliseconds * 1000, "%.2f us") : with_unit(milliseconds, "%.2f ms");
}

/// A row of the table; a limit of 0 means that the ratio is shown and not judged.
void print_row(const std::string& name, const std::string& peer_name, const std::string& ours, const std::string& peer,
               double ratio, double limit) {
    const char* verdict = limit <= 0 ? "-" : ratio <= limit ? "met" : "MISSED";
    const std::string limit_text = limit <= 0 ? "-" : with_unit(limit, "%.2f");
    std::printf("%-40s %-16s %12s %12s %7.2f %6s  %s\n", name.c_str(), peer_name.c_str(), ours.c_str(), peer.c_str(),
                ratio, limit_text.c_str(), verdict);
}

/// Keeps each contender's fastest repetition, which is the one that other work on the machine disturbed least.
class ratio_reporter : public benchmark::BenchmarkReporter {
    bool ReportContext(const Context& /*context*/) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            double& best =
                milliseconds_.try_emplace(run.run_name.function_name, run.GetAdjustedCPUTime()).first->second;
            best = std::min(best, run.GetAdjustedCPUTime());
            if (run.counters.contains("bytes")) file_sizes_[run.run_name.function_name] = run.counters.at("bytes");
        }
    }

    void Finalize() override {
        for (const auto& registered : jobs()) std::visit([this](const auto& job) { print(job); }, registered);
        std::fflush(stdout);
    }

    void print(const timed_job& job) const {
        const auto ours = milliseconds_.find(job.contender("ours"));
        const auto peer = milliseconds_.find(job.contender("peer"));
        if (ours == milliseconds_.end() || peer == milliseconds_.end()) return;
        print_row(job.name, job.peer_name, duration_text(ours->second), duration_text(peer->second),
                  ours->second / peer->second, job.target_ratio);
        print_file_sizes(job);
    }

    static void print(const counted_job& job) {
        const tally::counts counts = job.count();
        print_row(job.name, job.needed_name, with_unit(counts.done, "%.0f"), with_unit(counts.needed, "%.0f"),
                  counts.done / counts.needed, job.limit);
    }

    /// For the jobs whose contenders both set the counter "bytes".
    void print_file_sizes(const timed_job& job) const {
        const auto ours = file_sizes_.find(job.contender("ours"));
        const auto peer = file_sizes_.find(job.contender("peer"));
        if (ours == file_sizes_.end() || peer == file_sizes_.end()) return;
        print_row(job.name + ": file size", job.peer_name, with_unit(ours->second, "%.0f B"),
                  with_unit(peer->second, "%.0f B"), ours->second / peer->second, job.size_limit);
    }

    std::map<std::string, double> milliseconds_;
    std::map<std::string, double> file_sizes_;
};

void register_contender(const std::string& name, const contender& work) {
    benchmark::RegisterBenchmark(name.c_str(), work)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.1)
        ->Repetitions(7)
        ->MeasureProcessCPUTime();
}

/// The allocator moves its threshold for taking a large block straight from the system each time it frees such a
/// block, so whether a round's pictures came with their pages already in memory, or had the system clear new ones,
/// depended on the rounds before and on a few bytes of size, and the same job took 4 ms in one run and 16 ms in the
/// next. With the thresholds fixed at the largest that the allocator takes, every block of up to this size stays in the
/// heap between rounds, for every contender alike.
constexpr int kept_block_size = 32 << 20;

void keep_large_blocks() {
    if (mallopt(M_MMAP_THRESHOLD, kept_block_size) == 0 || mallopt(M_TRIM_THRESHOLD, 2 * kept_block_size) == 0) {
        std::fprintf(stderr, "the allocator's thresholds could not be fixed\n");
        std::exit(EXIT_FAILURE);
    }
}

}  // namespace

job::job(const std::string& name, double target_ratio, const contender& ours, const std::string& peer_name,
         const contender& peer, double size_limit) {
    const timed_job& added =
        std::get<timed_job>(jobs().emplace_back(timed_job{name, peer_name, target_ratio, size_limit}));
    register_contender(added.contender("ours"), ours);
    register_contender(added.contender("peer"), peer);
}

tally::tally(const std::string& name, double limit, const std::string& needed_name,
             const std::function<counts()>& count) {
    jobs().emplace_back(counted_job{name, needed_name, limit, count});
}

void check(int32_t result) {
    if (result == 0) return;
    int32_t code = 0;
    QM_error_get(0, nullptr, 0, nullptr, &code, nullptr, nullptr);
    std::fprintf(stderr, "the library reported error %d\n", code);
    std::exit(EXIT_FAILURE);
}

}  // namespace qm::bench

int main(int argc, char** argv) {
    qm::bench::keep_large_blocks();
    benchmark::Initialize(&argc, argv);
    qm::bench::ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
