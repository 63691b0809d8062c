/*
 * Serves files over HTTP and FTP on the loopback address, for tests that need a real connection. A
 * listener takes a free port, and a background thread accepts one connection at a time, hands it
 * to the protocol's serve method and closes it afterwards. Closing the listener makes the pending
 * accept fail, which ends the thread's loop, so a server is stopped by closing first and joining
 * second. The FTP login list is shared between that thread and the test and is guarded by a mutex.
 */
#include "loopback_servers.hpp"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace qm::test {
namespace {

constexpr uint32_t loopback_address = 0x7F000001;
constexpr int waiting_connections = 4;

struct winsock {
    winsock() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~winsock() { WSACleanup(); }
};

// The static object starts Winsock on the first call only, even with several threads, and cleans
// up when the program ends.
void start_winsock() { static const winsock started; }

SOCKET socket_of(uintptr_t value) { return static_cast<SOCKET>(value); }

/// Closes a connection.
struct connection_closer {
    // The socket number itself is stored in the pointer, which is never dereferenced.
    void operator()(void* connection) const { closesocket(reinterpret_cast<SOCKET>(connection)); }
};
using owned_connection = std::unique_ptr<void, connection_closer>;

void send_all(uintptr_t connection, std::string_view data) {
    // A send may take only part of the data, so the rest is offered again. An error ends the loop
    // quietly, as a client may hang up early.
    while (!data.empty()) {
        const int sent = send(socket_of(connection), data.data(), static_cast<int>(data.size()), 0);
        if (sent <= 0) return;
        data.remove_prefix(static_cast<size_t>(sent));
    }
}

void send_all(uintptr_t connection, const byte_vector& data) {
    send_all(connection, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

/// Reads until `end` has arrived, or nothing when the peer closed first.
std::optional<std::string> receive_until(uintptr_t connection, std::string_view end) {
    std::string received;
    char letter = 0;
    while (!received.ends_with(end)) {
        // Reads a single byte at a time, so nothing behind the terminator is taken from the next
        // command.
        if (recv(socket_of(connection), &letter, 1, 0) != 1) return std::nullopt;
        received += letter;
    }
    return received;
}

/// The port of a PORT command's "h1,h2,h3,h4,p1,p2", when the address is the loopback one.
int32_t port_of(const std::string& argument) {
    int32_t parts[6] = {};
    if (std::sscanf(argument.c_str(), "%d,%d,%d,%d,%d,%d", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                    &parts[5]) != 6) {
        return 0;
    }
    const bool loopback = parts[0] == 127 && parts[1] == 0 && parts[2] == 0 && parts[3] == 1;
    // The port comes as two bytes, high one first: 4,1 means 4 * 256 + 1 = 1025. For any other
    // address 0 is returned, so the server connects only to this machine.
    return loopback ? parts[4] * 256 + parts[5] : 0;
}

/// A connection to a loopback port, or the invalid socket when none could be made.
uintptr_t connect_to(int32_t port) {
    const SOCKET connection = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(loopback_address);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connection != INVALID_SOCKET &&
        connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The socket exists but is not connected, and no owner has it yet, so it is closed here.
        closesocket(connection);
        return INVALID_SOCKET;
    }
    return static_cast<uintptr_t>(connection);
}

}  // namespace

listener::listener() {
    start_winsock();
    socket_ = static_cast<uintptr_t>(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    // The port stays 0, which lets the system choose a free one; getsockname then reads back which
    // it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(loopback_address);
    int length = sizeof address;
    if (socket_ == INVALID_SOCKET ||
        bind(socket_of(socket_), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(socket_of(socket_), waiting_connections) != 0 ||
        getsockname(socket_of(socket_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // Must be read before close(), whose own Winsock call could replace the error.
        const int error = WSAGetLastError();
        // The destructor does not run when a constructor throws, so the socket has to be released
        // here.
        close();
        throw std::runtime_error("no loopback port to listen at: Winsock error " + std::to_string(error));
    }
    port_ = ntohs(address.sin_port);
}

listener::~listener() { close(); }

uintptr_t listener::accept() const { return static_cast<uintptr_t>(::accept(socket_of(socket_), nullptr, nullptr)); }

void listener::close() {
    // The member is made invalid before the socket is closed, so a second call, such as the
    // destructor's after a server has stopped, does nothing.
    if (socket_ != INVALID_SOCKET) closesocket(socket_of(std::exchange(socket_, INVALID_SOCKET)));
}

loopback_server::~loopback_server() {
    // The thread waits in accept until the listener closes; joining first would wait forever. A
    // connection being served is still finished.
    listener_.close();
    if (thread_.joinable()) thread_.join();
}

void loopback_server::start() {
    thread_ = std::thread([this] {
        for (uintptr_t connection; (connection = listener_.accept()) != INVALID_SOCKET;) {
            // Closes the connection after serve returns, whichever way it ends.
            const owned_connection owner(reinterpret_cast<void*>(connection));
            serve(connection);
        }
    });
}

void http_server::serve(uintptr_t connection) {
    const auto request = receive_until(connection, "\r\n\r\n");
    if (!request) return;
    // The path lies between the first two spaces: in "GET /a.bmp HTTP/1.0" it starts at 4 and is 6
    // long.
    const size_t path_start = request->find(' ') + 1;
    const std::string path = request->substr(path_start, request->find(' ', path_start) - path_start);
    const auto found = files_.find(path);
    if (found == files_.end()) {
        send_all(connection, std::string_view("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        return;
    }
    const served_file& file = found->second;
    // SIZE_MAX stands for the true size. Any other value is announced as it is, so a test can
    // promise more or less than the body holds.
    const size_t announced = file.announced == SIZE_MAX ? file.body.size() : file.announced;
    send_all(connection, "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n");
    // Sends no more than was announced: with 100 announced for a body of 60 bytes, 60 are sent and
    // the connection closes early.
    send_all(connection, byte_vector(file.body.begin(), file.body.begin() + static_cast<ptrdiff_t>(std::min(
                                                                                announced, file.body.size()))));
}

// Answers commands one line at a time until QUIT or until the client closes. PASV or PORT prepares
// a data connection, which a later RETR uses up.
void ftp_server::serve(uintptr_t connection) {
    const auto reply = [&](std::string_view text) { send_all(connection, std::string(text) + "\r\n"); };
    reply("220 ready");
    std::optional<listener> passive;
    int32_t active_port = 0;
    while (const auto line = receive_until(connection, "\r\n")) {
        const std::string command = line->substr(0, line->find_first_of(" \r"));
        // Leaves out the space and the final line break: "RETR a.b" with its two end characters
        // has 10, the space is at 4, and 10 - 4 - 3 = 3 are kept.
        const std::string argument = line->find(' ') == std::string::npos
                                         ? ""
                                         : line->substr(line->find(' ') + 1, line->size() - line->find(' ') - 3);
        const auto file = files_.find(argument);
        if (command == "USER") {
            const std::scoped_lock lock(mutex_);
            // PASS completes this entry, so a login reads as name, colon, password.
            logins_.push_back(argument + ":");
            reply("331 password please");
        } else if (command == "PASS") {
            const std::scoped_lock lock(mutex_);
            if (!logins_.empty()) logins_.back() += argument;
            reply("230 logged in");
        } else if (command == "TYPE" || command == "MODE" || command == "STRU") {
            reply("200 ok");
        } else if (command == "PWD") {
            reply("257 \"/\"");
        } else if (command == "CWD") {
            reply("250 ok");
        } else if (command == "SYST") {
            reply("215 UNIX Type: L8");
        } else if (command == "PASV") {
            try {
                // Replaces the listener of an earlier PASV that was never used. If none can be
                // made, the control connection goes on.
                passive.emplace();
            } catch (const std::runtime_error&) {
                reply("425 cannot listen");
                continue;
            }
            const int32_t port = passive->port();
            // The port is split into two bytes: 50000 is sent as 195,80, since 195 * 256 + 80 =
            // 50000.
            reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                  std::to_string(port % 256) + ")");
        } else if (command == "PORT") {
            active_port = port_of(argument);
            reply(active_port ? "200 ok" : "501 bad address");
        } else if (command == "SIZE") {
            reply(file == files_.end() ? "550 no such file" : "213 " + std::to_string(file->second.body.size()));
        } else if (command == "RETR" && (passive || active_port) && file != files_.end()) {
            reply("150 sending");
            // A passive listener takes precedence over a PORT address. Its accept blocks until the
            // client connects.
            const uintptr_t data = passive ? passive->accept() : connect_to(active_port);
            // Closes the data connection at the end of this branch, which tells the client that
            // the file is complete.
            const owned_connection owner(reinterpret_cast<void*>(data));
            if (data != INVALID_SOCKET) send_all(data, file->second.body);
            // Each transfer needs a new PASV or PORT, so nothing is left over for the next one.
            passive.reset();
            active_port = 0;
            reply(data != INVALID_SOCKET ? "226 sent" : "425 no data connection");
        } else if (command == "RETR") {
            reply("550 no such file");
        } else if (command == "QUIT") {
            reply("221 bye");
            return;
        } else {
            reply("502 not here");
        }
    }
}

std::vector<std::string> ftp_server::logins() const {
    // The list is copied under the lock, because the server thread may be adding to it.
    const std::scoped_lock lock(mutex_);
    return logins_;
}

// The listener closes on return, after its port was read, so the number belongs to a port where
// nothing listened at that moment.
int32_t unused_port() {
    const listener closed;
    return closed.port();
}

}  // namespace qm::test
