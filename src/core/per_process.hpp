#pragma once

namespace qm {

/// The process's one T, made on first use.
///
/// It is never destroyed, because the library's detach must be able to use it whatever order the runtime destroys
/// statics in. A T that holds memory is emptied by a step of the detach.
template <class T>
T& per_process() {
    static union holder {
        holder() : value() {}
        ~holder() {}
        T value;
    } held;
    return held.value;
}

}  // namespace qm
