// Runs the registered jobs and prints, for each, the library's processor time over the peer's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench.hpp"

namespace qm::bench {
namespace {

struct registered_job {
    std::string name;
    std::string peer_name;
    double target_ratio;
};

std::vector<registered_job>& jobs() {
    static std::vector<registered_job> all;
    return all;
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
        for (const auto& [name, peer_name, target] : jobs()) {
            const auto ours = milliseconds_.find(name + "/ours");
            const auto peer = milliseconds_.find(name + "/peer");
            if (ours == milliseconds_.end() || peer == milliseconds_.end()) continue;
            const double ratio = ours->second / peer->second;
            std::printf("%-32s %9.2f ms  %-14s %9.2f ms  ratio %5.2f  target %4.2f%s\n", name.c_str(), ours->second,
                        peer_name.c_str(), peer->second, ratio, target, ratio > target ? "  (missed)" : "");
            print_file_sizes(name, peer_name);
        }
    }

    /// For the jobs whose contenders both set the counter "bytes".
    void print_file_sizes(const std::string& name, const std::string& peer_name) const {
        const auto ours = file_sizes_.find(name + "/ours");
        const auto peer = file_sizes_.find(name + "/peer");
        if (ours == file_sizes_.end() || peer == file_sizes_.end()) return;
        std::printf("%-32s %9.0f B   %-14s %9.0f B   ratio %5.3f\n", "  file size", ours->second, peer_name.c_str(),
                    peer->second, ours->second / peer->second);
    }

    std::map<std::string, double> milliseconds_;
    std::map<std::string, double> file_sizes_;
};

void register_contender(const std::string& name, const contender& work) {
    benchmark::RegisterBenchmark(name.c_str(), work)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(7);
}

}  // namespace

job::job(const std::string& name, double target_ratio, const contender& ours, const std::string& peer_name,
         const contender& peer) {
    jobs().push_back({name, peer_name, target_ratio});
    register_contender(name + "/ours", ours);
    register_contender(name + "/peer", peer);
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
    benchmark::Initialize(&argc, argv);
    qm::bench::ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
