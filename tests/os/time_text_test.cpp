/*
 * Requires the time text to match one 24-character pattern completely, so a trailing newline would
 * fail.
 */
#include "os/time_text.hpp"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(TimeText, HasAFixedForm) {
    EXPECT_TRUE(testing::internal::RE::FullMatch(OS_time_string_get(), "... ... .. ..:..:.. 2..."))
        << OS_time_string_get();
}

}  // namespace
}  // namespace qm::test
