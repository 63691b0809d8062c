/*
 * Splits URLs and downloads objects through WinINet, which is loaded at run time, so that the
 * program also starts where it is missing. Splitting loads the library for a single call, while a
 * transfer keeps it loaded for as long as it lives. The transfer's constructor does the whole
 * set-up, from session to connection to object, and step_ tells how far it came. Reading works
 * only once step_ has reached open.
 */
#include "os/internet.hpp"

#include <windows.h>
#include <wininet.h>

#include <array>
#include <utility>

#include "os/library.hpp"

namespace qm {
namespace {

constexpr const char* library_name = "WinInet.DLL";
constexpr const char* agent_name = "Quillmark7.0";
// The size of each buffer with its terminator; a URL with a longer part cannot be split and counts
// as not_a_url.
constexpr DWORD longest_part = 260;
constexpr DWORD no_flags = 0;
constexpr DWORD_PTR no_context = 0;

using crack_function = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPURL_COMPONENTSA);
using open_function = HINTERNET(WINAPI*)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
using connect_function = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
using ftp_open_function = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, DWORD, DWORD, DWORD_PTR);
using gopher_open_function = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, LPCSTR, DWORD, DWORD_PTR);
using request_function = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD, DWORD_PTR);
using send_function = BOOL(WINAPI*)(HINTERNET, LPCSTR, DWORD, LPVOID, DWORD);
using read_function = BOOL(WINAPI*)(HINTERNET, LPVOID, DWORD, LPDWORD);
using close_function = BOOL(WINAPI*)(HINTERNET);

internet_address::scheme scheme_of(INTERNET_SCHEME scheme) {
    switch (scheme) {
        case INTERNET_SCHEME_HTTP: return internet_address::scheme::http;
        case INTERNET_SCHEME_FTP: return internet_address::scheme::ftp;
        case INTERNET_SCHEME_GOPHER: return internet_address::scheme::gopher;
        // This includes HTTPS.
        default: return internet_address::scheme::other;
    }
}

}  // namespace

split_url OS_internet_split(const char* url) {
    const dynamic_library library(library_name);
    if (!library) return {.failure = split_failure::no_library};
    const auto crack = library.find<crack_function>("InternetCrackUrlA");
    if (!crack) return {.failure = split_failure::no_function};

    std::array<char, longest_part> host{}, user{}, password{}, path{};
    // Parts left at null and 0, such as the scheme's name, are not written as text; the scheme's
    // number and the port are filled in all the same.
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host.data();
    parts.dwHostNameLength = longest_part;
    parts.lpszUserName = user.data();
    parts.dwUserNameLength = longest_part;
    parts.lpszPassword = password.data();
    parts.dwPasswordLength = longest_part;
    parts.lpszUrlPath = path.data();
    parts.dwUrlPathLength = longest_part;
    // ICU_ESCAPE decodes escapes, so "%20" in a path becomes a space.
    if (!url || !crack(url, 0, ICU_ESCAPE, &parts)) return {.failure = split_failure::not_a_url};
    return {.address = internet_address{scheme_of(parts.nScheme), host.data(), user.data(), password.data(),
                                        path.data(), parts.nPort}};
}

struct internet_transfer::handles {
    // Declared first and therefore destroyed last; the destructor's body runs before that, so
    // close still points into a loaded library.
    dynamic_library library{library_name};
    close_function close = nullptr;
    read_function read = nullptr;
    HINTERNET session = nullptr, connection = nullptr, object = nullptr;

    ~handles() {
        // Goes from the innermost handle to the outermost, as each was made from the next. A
        // handle that is not null implies that close is set, because the constructor opens nothing
        // before it has found every function.
        for (HINTERNET handle : {object, connection, session}) {
            if (handle) close(handle);
        }
    }
};

// Sets step_ to the failure that the next call could cause before making that call, so that an
// early return leaves the right reason behind. Handles opened up to then are closed by the
// destructor of handles.
internet_transfer::internet_transfer(const internet_request& request) : handles_(std::make_unique<handles>()) {
    handles& net = *handles_;
    if (!net.library) return;
    const auto open = net.library.find<open_function>("InternetOpenA");
    const auto connect = net.library.find<connect_function>("InternetConnectA");
    const auto ftp_open = net.library.find<ftp_open_function>("FtpOpenFileA");
    const auto gopher_open = net.library.find<gopher_open_function>("GopherOpenFileA");
    const auto http_request = net.library.find<request_function>("HttpOpenRequestA");
    const auto http_send = net.library.find<send_function>("HttpSendRequestA");
    net.read = net.library.find<read_function>("InternetReadFile");
    net.close = net.library.find<close_function>("InternetCloseHandle");
    step_ = internet_step::no_function;
    // All functions are required, whatever the service: an FTP transfer also ends here if the
    // Gopher function is missing.
    if (!open || !connect || !ftp_open || !gopher_open || !http_request || !http_send || !net.read || !net.close)
        return;

    step_ = internet_step::no_session;
    net.session = open(agent_name, request.access_type, request.proxy, request.proxy_bypass, request.flags);
    if (!net.session) return;

    step_ = internet_step::no_connection;
    const auto service = static_cast<DWORD>(request.service);
    net.connection = connect(net.session, request.server, static_cast<INTERNET_PORT>(request.port), request.user,
                             request.password, service, no_flags, no_context);
    if (!net.connection) return;

    step_ = internet_step::no_object;
    switch (request.service) {
        case internet_service::ftp:
            // Binary mode keeps the bytes as they are, where text mode would convert line ends.
            net.object = ftp_open(net.connection, request.object, GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, no_context);
            break;
        case internet_service::gopher:
            net.object = gopher_open(net.connection, request.object, nullptr, INTERNET_FLAG_RELOAD, no_context);
            // The reload flag fetches the object from the server instead of the cache.
            break;
        case internet_service::http:
            net.object = http_request(net.connection, "GET", request.object, nullptr, nullptr, nullptr,
                                      INTERNET_FLAG_RELOAD, no_context);
            // HttpOpenRequest only prepares the request; sending it is what can fail on the
            // network. After a failure the object is closed and set to null in one go, so step_
            // stays at no_object and the destructor does not close it again.
            if (net.object && !http_send(net.object, nullptr, 0, nullptr, 0)) {
                net.close(std::exchange(net.object, nullptr));
            }
            break;
    }
    if (net.object) step_ = internet_step::open;
}

// Defined here because destroying handles_ needs the complete type.
internet_transfer::~internet_transfer() = default;

std::optional<size_t> internet_transfer::read(std::span<uint8_t> room) {
    DWORD count = 0;
    if (step_ != internet_step::open ||
        !handles_->read(handles_->object, room.data(), static_cast<DWORD>(room.size()), &count)) {
        return std::nullopt;
    }
    // May be less than the room; 0 means the end of the object, while a failure gives no value.
    return count;
}

}  // namespace qm
