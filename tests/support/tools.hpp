// Other programs as witnesses. Linux builds only: list the tests that use this under POSIX.
#pragma once

#include <string>

#include "support/files.hpp"

namespace qm::test {

/// Runs a shell command with `input` as its standard input and returns its standard output. Throws when it fails.
byte_vector run_tool(const std::string& command, const byte_vector& input = {});

/// A portable anymap of what an indexed or 24-bit image shows: P4 when all is black or white at 1 bit, P5 when the
/// palette has only greys, else P6.
byte_vector to_pnm(HQUIL source);

/// The 24-bit colours of a binary anymap (P4, P5 or P6), to compare with colors_of().
pixel_grid colors_of_pnm(const byte_vector& file);

/// A 1-bit (0 is black), 8-bit grey or 24-bit image from a binary anymap.
image image_of_pnm(const byte_vector& file);

}  // namespace qm::test
