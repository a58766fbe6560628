/*
 * Answers HTTP requests on loopback so that web tests need no outside network. One thread waits
 * for connections and gives each its own thread, which reads the request, asks the handler for a
 * reply, records the request and sends the answer. The request list, the thread list and the stop
 * flag share one mutex. The destructor sets the flag, wakes delayed answers and joins the acceptor
 * before the connection threads. A second class holds a port without listening on it.
 */
#include "tests/platform/services/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace testing_support {
namespace {

// Binds a TCP socket to 127.0.0.1 on a free port; returns the socket and sets the port.
int BindLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    // Binding to port 0 lets the kernel pick a free port, so the real number has to be read back.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Reads from the connection until `done` holds, for at most two seconds.
template <typename Done> bool ReadUntil(int fd, std::string& data, Done done) {
    // The deadline is fixed once, so a peer that sends in small pieces cannot stretch the total
    // wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buffer[4096];
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    // The port is known and listening before the thread starts, so a client may connect as soon as
    // the constructor returns.
    listenFd_ = BindLoopback(port_);
    if (::listen(listenFd_, 16) != 0) throw std::runtime_error("listen failed");
    acceptor_ = std::thread([this] { Accept(); });
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    // The acceptor is the one thread that appends to connections_, so it must end before the list
    // is walked without the lock.
    acceptor_.join();
    for (auto& connection : connections_) connection.join();
    ::close(listenFd_);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<TestHttpServer::Request> TestHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TestHttpServer::Accept() {
    while (true) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
        }
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms limit brings the loop back to the stop flag when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void TestHttpServer::Serve(int fd) {
    std::string data;
    size_t headerEnd = std::string::npos;
    if (!ReadUntil(fd, data, [&] { return (headerEnd = data.find("\r\n\r\n")) != std::string::npos; })) {
        ::close(fd);
        return;
    }
    Request request;
    size_t lineEnd = data.find("\r\n");
    std::string first = data.substr(0, lineEnd);
    size_t space1 = first.find(' ');
    // For "GET /ping?x=1 HTTP/1.1" the spaces are at 3 and 13, so the target is the 9 characters
    // from index 4.
    size_t space2 = first.find(' ', space1 + 1);
    request.method = first.substr(0, space1);
    request.target = first.substr(space1 + 1, space2 - space1 - 1);
    size_t at = lineEnd + 2;
    while (at < headerEnd) {
        // The last header's line end is the first half of the blank-line mark at headerEnd, so
        // this search finds one for each header.
        size_t end = data.find("\r\n", at);
        std::string line = data.substr(at, end - at);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t value = line.find_first_not_of(' ', colon + 1);
            request.headers[Lower(line.substr(0, colon))] = value == std::string::npos ? "" : line.substr(value);
        }
        at = end + 2;
    }
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end()) length = std::stoul(it->second);
    size_t bodyStart = headerEnd + 4;
    ReadUntil(fd, data, [&] { return data.size() >= bodyStart + length; });
    request.body = data.substr(bodyStart, length);

    Reply reply = handler_(request);
    {
        std::unique_lock lock(mutex_);
        // Recorded before the answer goes out, so a client that has its response also finds its
        // request in Requests(). The wait below releases the mutex while it sleeps.
        requests_.push_back(request);
        if (reply.delaySeconds > 0)
            stopped_.wait_for(lock, std::chrono::duration<double>(reply.delaySeconds), [this] { return stop_; });
    }
    std::string answer = "HTTP/1.1 " + std::to_string(reply.status) +
                         " Status\r\nContent-Length: " + std::to_string(reply.body.size()) +
                         "\r\nConnection: close\r\n";
    if (!reply.location.empty()) answer += "Location: " + reply.location + "\r\n";
    answer += "\r\n" + reply.body;
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(fd);
}

// Keeping the bound socket open stops others from taking the port, while the missing listen makes
// connects fail.
RefusingPort::RefusingPort() { fd_ = BindLoopback(port_); }
RefusingPort::~RefusingPort() { ::close(fd_); }

} // namespace testing_support
