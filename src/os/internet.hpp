// The system's internet library, loaded afresh for each transfer and freed after it. Nothing here pushes an error:
// each step says how far it came.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qm {

/// The internet library's numbers for the services.
enum class internet_service : int32_t { ftp = 1, gopher = 2, http = 3 };

/// What a URL names.
struct internet_address {
    enum class scheme { http, ftp, gopher, other };

    scheme kind = scheme::other;
    std::string host, user, password, path;
    int32_t port = 0;
};

/// Why a URL gave no address.
enum class split_failure { no_library, no_function, not_a_url };

/// The result of splitting a URL: an address, or why there is none.
struct split_url {
    std::optional<internet_address> address;
    split_failure failure = split_failure::not_a_url;
};

/// Splits a URL, with its escapes decoded.
split_url OS_internet_split(const char* url);

/// What a transfer is to fetch, and how to reach it. Null texts stand for none.
struct internet_request {
    const char* server = nullptr;
    const char* object = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    int32_t port = 0;
    internet_service service = internet_service::http;
    uint32_t access_type = 0;
    const char* proxy = nullptr;
    const char* proxy_bypass = nullptr;
    uint32_t flags = 0;
};

/// The last step that an opening reached.
enum class internet_step { no_library, no_function, no_session, no_connection, no_object, open };

/// An object being read from a server. It closes the object, the connection and the session, and frees the library.
class internet_transfer {
public:
    explicit internet_transfer(const internet_request& request);
    internet_transfer(const internet_transfer&) = delete;
    internet_transfer& operator=(const internet_transfer&) = delete;
    ~internet_transfer();

    internet_step step() const { return step_; }

    /// Up to `room.size()` bytes; 0 at the end of the object, and nothing when the read failed.
    std::optional<size_t> read(std::span<uint8_t> room);

private:
    struct handles;
    std::unique_ptr<handles> handles_;
    internet_step step_ = internet_step::no_library;
};

}  // namespace qm
