#pragma once

#include <cstdint>

namespace qm::test {

/// Sets a numeric image control until the end of its scope.
class scoped_control {
public:
    scoped_control(int32_t code, int32_t value);
    ~scoped_control();
    scoped_control(const scoped_control&) = delete;
    scoped_control& operator=(const scoped_control&) = delete;

private:
    int32_t code_;
    int32_t previous_ = 0;  // which is also the default of the control that cannot be read
};

}  // namespace qm::test
