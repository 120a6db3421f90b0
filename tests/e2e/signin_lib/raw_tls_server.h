// A one-request HTTPS server on 127.0.0.1:443 that keeps the request head byte for byte
// (the fixture server's HTTP library trims header values), and can answer with bytes that
// no well-behaved server sends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace shared_signin::testing {

class RawTlsServer {
 public:
  // The whole answer, head and body, sent as it is before the connection is closed.
  struct Bytes {
    std::string text;
  };

  explicit RawTlsServer(const std::string& reply_body)
      : RawTlsServer(Bytes{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                           std::to_string(reply_body.size()) + "\r\nConnection: close\r\n\r\n" +
                           reply_body}) {}
  explicit RawTlsServer(Bytes reply) : reply_(std::move(reply.text)) {
    ctx_ = SSL_CTX_new(TLS_server_method());
    if (!ctx_ || SSL_CTX_use_certificate_chain_file(ctx_, std::getenv("ZELTO_TEST_CERT")) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx_, std::getenv("ZELTO_TEST_KEY"), SSL_FILETYPE_PEM) != 1)
      std::abort();
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(443);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 4) != 0)
      std::abort();
    thread_ = std::thread([this] { serve_one(); });
  }
  ~RawTlsServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
    SSL_CTX_free(ctx_);
  }
  // The request head as it arrived; valid once the client has its answer.
  const std::string& head() const { return head_; }

 private:
  void serve_one() {
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) == 1) {
      std::string data;
      char buffer[4096];
      while (data.find("\r\n\r\n") == std::string::npos) {
        int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        data.append(buffer, static_cast<size_t>(n));
      }
      head_ = data.substr(0, data.find("\r\n\r\n") + 4);
      SSL_write(ssl, reply_.data(), static_cast<int>(reply_.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(client);
  }

  std::string reply_;
  SSL_CTX* ctx_ = nullptr;
  int listener_ = -1;
  std::string head_;
  std::thread thread_;
};

}  // namespace shared_signin::testing
