// A small HTTP CONNECT proxy on loopback for one test: it records each CONNECT target and
// tunnels the bytes to 127.0.0.1 on the requested port, or refuses every CONNECT with the
// status line it was given.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace shared_signin::testing {

// Serves one client at a time on a background thread: a second CONNECT waits in the backlog until
// the first tunnel ends.
class ConnectProxy {
 public:
  explicit ConnectProxy(std::string refusal = "") : refusal_(std::move(refusal)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel choose a free port, and getsockname reads it back. The socket listens
    // before the constructor returns, so url() can be used at once.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      std::abort();
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ConnectProxy() {
    stop_ = true;
    // Wakes a blocked accept4. The descriptor is closed only after the join, when the thread can
    // no longer use it.
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> targets() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return targets_;
  }

 private:
  void serve() {
    while (!stop_) {
      int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      tunnel(client);
      close(client);
    }
  }

  void tunnel(int client) {
    std::string head;
    char c;
    // Byte by byte, so nothing after the blank line is taken from the tunnelled stream.
    while (head.find("\r\n\r\n") == std::string::npos && read(client, &c, 1) == 1)
      head.push_back(c);
    if (head.rfind("CONNECT ", 0) != 0) return;
    // In "CONNECT host:443 HTTP/1.1" the second space is at 16, so 16 - 8 = 8 characters give
    // "host:443".
    std::string target = head.substr(8, head.find(' ', 8) - 8);
    {
      // Recorded before the refusal check, so refused targets count too. The lock ends with this
      // block and is not held while tunnelling.
      std::lock_guard<std::mutex> guard(mutex_);
      targets_.push_back(target);
    }
    if (!refusal_.empty()) {
      const std::string answer = "HTTP/1.1 " + refusal_ + "\r\nContent-Length: 0\r\n\r\n";
      (void)!write(client, answer.data(), answer.size());
      return;
    }
    int upstream = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(target.substr(target.rfind(':') + 1))));
    if (connect(upstream, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(upstream);
      return;
    }
    const std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (write(client, ok.data(), ok.size()) < 0) return;
    pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
    char buffer[16384];
    // The 200 ms timeout lets an idle tunnel notice stop_.
    while (!stop_ && poll(fds, 2, 200) >= 0) {
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        // The other end of fds[i] is fds[1 - i]. End of data on either side ends both directions.
        if (n <= 0 || write(fds[1 - i].fd, buffer, static_cast<size_t>(n)) != n) {
          close(upstream);
          return;
        }
      }
    }
    close(upstream);
  }

  // Status code and reason, such as "403 Forbidden"; empty means tunnel.
  std::string refusal_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> targets_;
  std::thread thread_;
};

}  // namespace shared_signin::testing
