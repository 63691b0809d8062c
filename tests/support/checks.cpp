/*
 * Copies the library's error stack into plain records, filters them by level, and turns the result
 * of a call into a gtest assertion whose failure text lists the whole stack. The stack is read
 * while judging, so a check has to follow its call directly, before other calls change the
 * records.
 */
#include "support/checks.hpp"

namespace qm::test {
namespace {

codes codes_of_level(int32_t level) {
    codes found;
    for (const stack_record& record : stack_records()) {
        if (record.level == level) found.push_back(record.code);
    }
    return found;
}

testing::AssertionResult judged(bool passed, int32_t result) {
    if (passed) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure() << "returned " << result;
    for (const stack_record& record : stack_records()) {
        failure << "\n  " << record.file << ":" << record.line << ": " << record.code << " (" << record.first << ", "
                << record.second << ") " << record.info;
    }
    return failure;
}

}  // namespace

std::vector<stack_record> stack_records() {
    std::vector<stack_record> records(QM_err_count_get());
    int32_t index = 0;
    for (stack_record& record : records) {
        char file[256] = "";
        char info[256] = "";
        // The texts arrive in local buffers, so they are copied into the record's own strings
        // before the next round replaces them.
        QM_err_record_get(index++, file, sizeof file, &record.line, &record.code, &record.level, &record.first,
                          &record.second, info, sizeof info);
        record.file = file;
        record.info = info;
    }
    return records;
}

codes errors() { return codes_of_level(QM_LEVEL_ERROR); }

codes warnings() { return codes_of_level(QM_LEVEL_WARNING); }

void keeping_errors(const std::function<void()>& call) {
    int32_t clear_on = 0;
    QPb_error_clear_on_get(&clear_on);
    QPb_error_clear_on_set(0);
    call();
    QPb_error_clear_on_set(clear_on);
}

testing::AssertionResult succeeded(int32_t result) { return judged(result == 0 && QM_error_check() == 0, result); }

testing::AssertionResult failed_with(int32_t result, int32_t code) {
    const codes found = errors();
    // Only errors are compared, so a warning recorded before the first error does not hide it. An
    // empty list fails before front() is reached.
    return judged(result != 0 && !found.empty() && found.front() == code, result);
}

}  // namespace qm::test
