// What the process holds open, so that a sweep can tell a file left open by a failed call.
#pragma once

#include <cstddef>
#include <string>

namespace qm::test {

/// The open file descriptors, or on Windows the open handles of any kind.
size_t open_file_count();

/// What they lead to, for a failure message.
std::string open_files_shown();

}  // namespace qm::test
