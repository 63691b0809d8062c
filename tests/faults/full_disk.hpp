// A disk that fills up: the system stops every write past a size that the process may not exceed.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

namespace qm::test {

/// While it lives, no file of the process grows past `room` bytes: a write beyond fails, as on a full disk.
class full_disk {
public:
    explicit full_disk(rlim_t room) : old_signal_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        const rlimit limit{room, old_limit_.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~full_disk() {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_signal_);
    }
    full_disk(const full_disk&) = delete;
    full_disk& operator=(const full_disk&) = delete;

private:
    void (*old_signal_)(int);
    rlimit old_limit_{};
};

}  // namespace qm::test
