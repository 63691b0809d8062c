// Changing a named file so that a failure leaves it as it was.
#pragma once

#include <functional>

#include "io/stream.hpp"

namespace qm {

/// Works on the descriptor's stream, which stands at the start of the file.
using file_work = std::function<Status()>;

enum class if_unwritable { refuse, open_for_reading };

/// Gives `write` an empty file, which takes the place of an existing one on success. Where no file can be made beside
/// that one, it is overwritten. Each fails with QM_ERR_OPEN_FAILURE when there is no file to work on. A file that did
/// not exist before stays after a failure, as far as the work got.
Status replace_file(IO_descriptor& io, const char* name, if_unwritable fallback, const file_work& write);

/// Empties the file itself, for a module's writer, which may go back to it by its name.
Status overwrite_file(IO_descriptor& io, const char* name, if_unwritable fallback, const file_work& write);

/// Gives `edit` the file as it is, or a new one, and undoes its writes to an existing file if it fails.
Status edit_file(IO_descriptor& io, const char* name, if_unwritable fallback, const file_work& edit);

}  // namespace qm
