// Cutting, scaling and reducing an image while its rows arrive.
#pragma once

#include "io/load_callbacks.hpp"

namespace qm {

/// When a load option is on, copies the options into the block and puts their callbacks into the descriptor.
void apply_load_options(IO_descriptor& io, load_CB_data& block);

/// Frees what those callbacks worked with. It would otherwise last as long as the image.
void load_CB_data_free(load_CB_data& block);

}  // namespace qm
