// A job is timed twice, once done by the library and once by a peer, and reported as the ratio of the two.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "support/images.hpp"

namespace qm::bench {

/// Sets up, then runs the timed work in `for (auto _ : state)`.
using contender = std::function<void(benchmark::State&)>;

/// Registers a job: `const job turn("quarter turn", 1.0, ours, "OpenCV", theirs);`. When both contenders set the
/// counter "bytes", the sizes of what they wrote are compared too, against `size_limit` where one is given.
struct job {
    job(const std::string& name, double target_ratio, const contender& ours, const std::string& peer_name,
        const contender& peer, double size_limit = 0);
};

/// A figure that is counted rather than timed: what the library does over what the job needs at least.
struct tally {
    struct counts {
        double done;
        double needed;
    };
    tally(const std::string& name, double limit, const std::string& needed_name, const std::function<counts()>& count);
};

/// Ends the program when a call of the library failed, since its time would mean nothing.
void check(int32_t result);

/// A 3000 x 2000 24-bit picture that compresses like a photograph.
const test::image& photograph();

/// An A4 page of text at 300 per inch, rendered by Ghostscript and held as run lists.
const test::image& text_page();

}  // namespace qm::bench
