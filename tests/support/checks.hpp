// Assertions about the error stack. Their messages list every record on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quillmark/module.h"

namespace qm::test {

using codes = std::vector<int32_t>;

struct stack_record {
    int32_t line = 0, code = 0, level = 0, first = 0, second = 0;
    std::string file, info;
};

std::vector<stack_record> stack_records();
codes errors();
codes warnings();

/// Makes framed calls without wiping the errors that a test is about to look at.
void keeping_errors(const std::function<void()>& call);

/// The call returned 0 and left no error.
testing::AssertionResult succeeded(int32_t result);

/// The call did not return 0, and its first error has this code.
testing::AssertionResult failed_with(int32_t result, int32_t code);

}  // namespace qm::test

#define EXPECT_OK(call) EXPECT_TRUE(::qm::test::succeeded(call))
#define ASSERT_OK(call) ASSERT_TRUE(::qm::test::succeeded(call))
#define EXPECT_ERROR(call, code) EXPECT_TRUE(::qm::test::failed_with(call, code))
