// The programs of libtiff as a second fax coder.
#pragma once

#include "pages.hpp"

namespace qm::test {

/// The page as one strip. `options` are those of tiffcp: "-c g4".
byte_vector coded_by_libtiff(const page& rows, const std::string& options);

/// `options` are those of fax2tiff: "-4 -M".
page decoded_by_libtiff(const byte_vector& data, int32_t width, int32_t height, const std::string& options);

}  // namespace qm::test
