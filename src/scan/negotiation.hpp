// What the library tells a source before enabling it: the transfer count and mechanism, the feeder, the stored scan
// settings (only what is set), and then whatever the capability callback asks for.
#pragma once

#include <string_view>

#include "scan/state.hpp"

namespace qm {

/// The negotiation of the enable step. A failure ends the step, with the step's own records on the stack.
Status negotiate_before_enable(TW_state& state, bool show_interface, bool pages);

/// Tells the source the file of the next file transfer, in the file-transfer format. QM_ERR_FILE_NAME for a name too
/// long for the record, which the library does not cut: a cut name would replace another file.
Status TW_file_xfer_setup(TW_state& state, std::string_view file_name);

/// Switches the feeder on or off; a bare failure when the source refuses.
Status TW_feeder_enable_set(TW_state& state, bool on);

/// The TWFF_ code of a library format id, or nothing.
std::optional<uint16_t> file_format_to_twain(int32_t format);

}  // namespace qm
