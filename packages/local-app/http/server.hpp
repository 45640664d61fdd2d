#pragma once
// The HTTP server core: Boost.Beast over Asio, synchronous, one detached
// thread per connection and one request per connection (Connection: close).
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>
#include <vector>

#include "http/route.hpp"

namespace marquill {

struct ServerConfig {
  std::vector<Route> routes;
  Handler fallback_get;    // GET of a path no route takes (static files)
  std::string bind_host;   // the configured HOST, also accepted in Host headers
};

class HttpServer {
 public:
  explicit HttpServer(ServerConfig config);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens on (bind_host, port); false when the port is taken
  // or the address cannot be bound.
  bool bind(unsigned short port);
  unsigned short port() const { return port_; }
  // Accepts connections until stop(); each runs on a thread of its own.
  void serve();
  void stop();

 private:
  void handle_connection(boost::asio::ip::tcp::socket socket) const;

  ServerConfig config_;
  boost::asio::io_context io_;
  std::unique_ptr<boost::asio::ip::tcp::acceptor> acceptor_;
  unsigned short port_ = 0;
};

// Whether the Host header names a loopback host (or `configured_host`), any port.
bool is_allowed_host(const std::string& host_header, const std::string& configured_host);
// Origin equals "http://" + Host, the name is a loopback name, and the
// X-Marquill-Request marker is "1".
bool local_same_origin(const Request& request);
// The host name of a Host value: without port, an IPv6 literal without brackets, lower-cased.
std::string host_name_of(const std::string& host_value);

}  // namespace marquill
