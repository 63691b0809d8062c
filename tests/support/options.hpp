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

/// Makes JPEG and TGA saves embed a thumbnail of 8 by 6 pixels until the end of its scope.
class thumbnails_on {
public:
    thumbnails_on();
    ~thumbnails_on();
    thumbnails_on(const thumbnails_on&) = delete;
    thumbnails_on& operator=(const thumbnails_on&) = delete;
};

}  // namespace qm::test
