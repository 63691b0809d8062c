// Small HTTP and FTP servers on the loopback address, each serving its files from a thread of its own until it is
// destroyed. They speak just enough of each protocol for the system's internet library to fetch a file.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/images.hpp"

namespace qm::test {

/// A listening socket on 127.0.0.1 at a port that the system chose; throws std::runtime_error when there is none.
class listener {
public:
    listener();
    ~listener();
    listener(const listener&) = delete;
    listener& operator=(const listener&) = delete;

    int32_t port() const { return port_; }
    /// A connected socket, or the invalid one after close().
    uintptr_t accept() const;
    void close();

private:
    uintptr_t socket_;
    int32_t port_ = 0;
};

/// What a path answers.
struct served_file {
    byte_vector body;
    /// The length that an HTTP answer announces; larger than the body, it breaks the transfer off.
    size_t announced = SIZE_MAX;
};

class loopback_server {
public:
    explicit loopback_server(std::map<std::string, served_file> files) : files_(std::move(files)) {}
    virtual ~loopback_server();

    int32_t port() const { return listener_.port(); }

protected:
    /// Serves one connection; runs on the server's thread.
    virtual void serve(uintptr_t connection) = 0;
    void start();

    const std::map<std::string, served_file> files_;

private:
    listener listener_;
    std::thread thread_;
};

class http_server : public loopback_server {
public:
    explicit http_server(std::map<std::string, served_file> files) : loopback_server(std::move(files)) { start(); }

private:
    void serve(uintptr_t connection) override;
};

class ftp_server : public loopback_server {
public:
    explicit ftp_server(std::map<std::string, served_file> files) : loopback_server(std::move(files)) { start(); }

    /// The user names and passwords that clients logged in with, as "user:password".
    std::vector<std::string> logins() const;

private:
    void serve(uintptr_t connection) override;

    mutable std::mutex mutex_;
    std::vector<std::string> logins_;
};

/// A port at which nothing listens.
int32_t unused_port();

}  // namespace qm::test
