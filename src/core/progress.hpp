#pragma once

#include "core/settings.hpp"
#include "core/status.hpp"

namespace qm {

/// Reports the steps of one operation to the caller's progress callback: `QM_TRY(progress.report(y));`
class progress_meter {
public:
    explicit progress_meter(int32_t step_count)
        : progress_meter(settings.progress_callback, settings.progress_user, step_count) {}

    progress_meter(QM_progress_callback callback, void* user, int32_t step_count)
        : callback_(callback), user_(user), step_count_(step_count) {}

    /// Fails with QM_ERR_INTERRUPTED when the caller asks to stop.
    Status report(int32_t step, std::source_location where = std::source_location::current()) const {
        if (!callback_ || callback_(user_, step, step_count_) != 0) return {};
        return fail(QM_ERR_INTERRUPTED, step, step_count_, nullptr, where);
    }

    /// Whether anyone hears the reports.
    bool is_heard() const { return callback_ != nullptr; }

    /// Reports a step at which the operation can no longer be stopped.
    void announce(int32_t step) const {
        if (callback_) callback_(user_, step, step_count_);
    }

private:
    QM_progress_callback callback_;
    void* user_;
    int32_t step_count_;
};

}  // namespace qm
