// Finding a file's format by its content.
#pragma once

#include "pipeline/registry.hpp"
#include "pipeline/source.hpp"

namespace qm {

/// The first filter that accepts the file at the stream's position, which stays. Programs, archives and help files are
/// pushed as errors and offered to none.
std::optional<filter> iQM_fltr_detect(IO_descriptor& io);

/// The same for a load or a query: fails with QM_ERR_FILE_OPEN or QM_ERR_UNDETECTED.
Result<filter> require_detected(source_stream& stream);

/// QM_FORMAT_UNKNOWN when no filter accepts the file, or it cannot be opened.
int32_t detect_format(const load_source& source);

/// Whether one filter takes the file for its own, whether or not its detection is on. Nothing when the file cannot be
/// opened or read, or is empty.
std::optional<bool> filter_accepts(const filter& candidate, const load_source& source);

/// Format 0 sets the first filter only.
Status iQM_load_auto_detect_set(int32_t format, int32_t enabled);
Result<int32_t> iQM_load_auto_detect_get(int32_t format);

}  // namespace qm
