// Owners of system handles that are freed by a call of their own, such as device contexts and metafiles.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace qm {

template <auto Delete>
struct handle_deleter {
    template <class Handle>
    void operator()(Handle handle) const {
        Delete(handle);
    }
};

/// `system_owned<HRGN, DeleteObject> region(CreateRectRgn(...));`
template <class Handle, auto Delete>
using system_owned = std::unique_ptr<std::remove_pointer_t<Handle>, handle_deleter<Delete>>;

/// A device context made with CreateCompatibleDC() or CreateDC().
using owned_context = system_owned<HDC, DeleteDC>;

}  // namespace qm
