/*
 * Loads an image from a server by way of a temporary file. A URL is split into a request, while
 * the exported functions build the request from their arguments; both then take the same path.
 * That path opens the transfer, makes the temporary file, copies the object into it piece by
 * piece, closes it and loads it by name. Each stage is checked before the next begins, and its
 * failure is turned into an error code that tells the stages apart. The transfer and the file are
 * local objects, so an early return ends them too.
 */
#include "pipeline/url_load.hpp"

#include <vector>

#include "core/frame.hpp"
#include "core/text.hpp"
#include "image/image.hpp"
#include "os/file.hpp"
#include "pipeline/load.hpp"
#include "quillmark/load.h"

namespace qm {
namespace {

/// How much of the object is copied at a time.
constexpr size_t piece_size = 65536;

/// The temporary file's name never depends on the object's, which may hold characters that a file name cannot.
constexpr const char* temporary_prefix = "qmu";

/// The session failure shares its code with a missing alpha channel, so it always brings its own text.
constexpr const char* session_failure_text = "Can't open internet session (InternetOpen fail)";

// Turns the step at which the transfer stopped into a status. Failures before the object is asked
// for have codes of their own, with the service's number as a detail for the session and the
// connection. Only no_object leaves the first switch, to get a code that depends on the service.
Status opening_failure(internet_step step, internet_service service) {
    const auto number = static_cast<int32_t>(service);
    switch (step) {
        case internet_step::no_library:
        case internet_step::no_function: return fail(QM_ERR_PLATFORM);
        case internet_step::no_session: return fail(QM_ERR_INTERNET_SESSION, 0, number, session_failure_text);
        case internet_step::no_connection: return fail(QM_ERR_INTERNET_CONNECT, 0, number);
        case internet_step::no_object: break;
        case internet_step::open: return {};
    }
    switch (service) {
        case internet_service::ftp: return fail(QM_ERR_FTP_OPEN);
        case internet_service::gopher: return fail(QM_ERR_GOPHER_OPEN);
        case internet_service::http: break;
    }
    return fail(QM_ERR_HTTP_OPEN);
}

// The three failures share one error code and differ in its last detail: the folder, the name or
// the file itself.
Status require_temporary(const temporary_file& file) {
    switch (file.problem()) {
        case temporary_file::failure::none: return {};
        case temporary_file::failure::folder: return fail(QM_ERR_DOWNLOAD_FILE, 0, QM_TEMPORARY_FOLDER);
        case temporary_file::failure::name: return fail(QM_ERR_DOWNLOAD_FILE, 0, QM_TEMPORARY_NAME);
        case temporary_file::failure::file: break;
    }
    return fail(QM_ERR_DOWNLOAD_FILE, 0, QM_TEMPORARY_FILE);
}

// The exported functions cast a caller's number to the enumeration unchecked, so any value can
// arrive here. The test relies on ftp being the lowest enumerator and http the highest, with no
// gaps between them.
bool is_service(int32_t number) {
    return number >= static_cast<int32_t>(internet_service::ftp) &&
           number <= static_cast<int32_t>(internet_service::http);
}

// The pointer leads into `text`, which must therefore outlive the request that holds it.
const char* text_or_none(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

Status object_copy(const object_reader& read, temporary_file& file) {
    std::vector<uint8_t> piece(piece_size);
    while (true) {
        // A piece may be shorter than the room; only a count of 0 ends the object. If each read
        // fills its room, an object of 150000 bytes arrives as 65536, 65536 and 18928 bytes, and
        // then 0.
        const auto count = read(piece);
        if (!count) return fail(QM_ERR_FILE_READ);
        if (*count == 0) break;
        const auto size = static_cast<int32_t>(*count);
        if (OS_file_write(file.get(), piece.data(), size) != size) return fail(QM_ERR_FILE_WRITE, size);
    }
    // Closing comes before success is reported, because a write error may show only then, and
    // because the file is next opened again by its name.
    return file.close() ? Status() : fail(QM_ERR_FILE_WRITE);
}

Status iQM_load_internet(const internet_request& request, HQUIL& image) {
    // Cleared before the first check, so that each failure below leaves it null.
    image = nullptr;
    if (!is_service(static_cast<int32_t>(request.service))) {
        return fail(QM_ERR_OUT_OF_LIMITS, static_cast<int32_t>(request.service));
    }
    internet_transfer transfer(request);
    QM_TRY(opening_failure(transfer.step(), request.service));

    temporary_file file(temporary_prefix);
    QM_TRY(require_temporary(file));
    QM_TRY(object_copy([&](std::span<uint8_t> room) { return transfer.read(room); }, file));

    // The load must be complete before `file` goes out of scope, since the temporary file is
    // removed with it.
    owned_image loaded = QM_TRY(iQM_load(named_file{file.name().c_str()}));
    image = loaded.release()->handle();
    return {};
}

Status iQM_load_url(const char* url, HQUIL& image) {
    image = nullptr;
    const split_url split = OS_internet_split(url);
    if (!split.address) {
        // The stack would hide the password of a URL within a text, which ends at a blank or a quote; this text is
        // the URL alone, and its password may hold them.
        if (split.failure == split_failure::not_a_url)
            return fail(QM_ERR_FILE_NAME, 0, 0, url_without_credentials(url).c_str());
        return fail(QM_ERR_PLATFORM);
    }
    const internet_address& address = *split.address;
    // The request only borrows its texts from `split`, which lives until the load below has
    // returned.
    internet_request request{.server = address.host.c_str(),
                             .object = address.path.c_str(),
                             .user = text_or_none(address.user),
                             .password = text_or_none(address.password),
                             .port = address.port};
    // Each scheme sets the service, and Gopher also cuts the port to its low 16 bits: 65606
    // becomes 70. Another scheme is an internal error, because this function is meant only for
    // names with one of the three prefixes.
    switch (address.kind) {
        case internet_address::scheme::http: request.service = internet_service::http; break;
        case internet_address::scheme::ftp: request.service = internet_service::ftp; break;
        case internet_address::scheme::gopher:
            request.service = internet_service::gopher;
            // A Gopher port is taken as 16 bits.
            request.port = static_cast<uint16_t>(request.port);
            break;
        case internet_address::scheme::other: return fail(QM_ERR_INTERNAL);
    }
    return iQM_load_internet(request, image);
}

QM_API int32_t QM_CALL QM_load_internet(const char* server, const char* object, const char* user, const char* password,
                                        int32_t port, int32_t service, HQUIL* image) {
    return framed_load(image, [&](HQUIL& output) {
        // The fields are filled by position, so their order in internet_request matters. The ones
        // left out here, from the access type on, keep their defaults.
        return iQM_load_internet({server, object, user, password, port, static_cast<internet_service>(service)},
                                 output);
    });
}

QM_API int32_t QM_CALL QM_load_internet_ex(const char* server, const char* object, const char* user,
                                           const char* password, int32_t port, int32_t service, uint32_t access_type,
                                           const char* proxy, const char* proxy_bypass, uint32_t flags, HQUIL* image) {
    return framed_load(image, [&](HQUIL& output) {
        return iQM_load_internet({server, object, user, password, port, static_cast<internet_service>(service),
                                  access_type, proxy, proxy_bypass, flags},
                                 output);
    });
}

}  // namespace qm
