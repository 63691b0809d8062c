/*
 * Changes library options in constructors and undoes that in destructors: a control gets back the
 * value read before the change, while thumbnails are simply switched off.
 */
#include "support/options.hpp"

#include "support/checks.hpp"

namespace qm::test {

scoped_control::scoped_control(int32_t code, int32_t value) : code_(code) {
    QM_image_control_get(code, &previous_);
    EXPECT_OK(QM_image_control_set(code, value));
}

scoped_control::~scoped_control() {
    keeping_errors([this] { QM_image_control_set(code_, previous_); });
}

thumbnails_on::thumbnails_on() { EXPECT_OK(QM_save_thumbnail_set(1, 8, 6)); }

thumbnails_on::~thumbnails_on() {
    keeping_errors([] { QM_save_thumbnail_set(0, 0, 0); });
}

}  // namespace qm::test
