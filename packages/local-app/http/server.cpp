/*
 * Runs the local HTTP server. bind resolves the configured host and keeps the first endpoint that
 * listens. serve accepts sockets in a loop and hands each one to a detached thread.
 * handle_connection reads one request head and checks, in order, the Host header, the method, the
 * route, the same-origin guard and the body cap. It then reads the body, runs the route handler
 * (or fallback_get for an unrouted GET) and writes one response. Every path ends in finish, which
 * half-closes and drains the socket.
 */
#include "http/server.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <thread>

#include "http/request_reader.hpp"
#include "platform/text.hpp"

namespace marquill {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

std::string host_name_of(const std::string& host_value) {
  std::string v = trim(host_value);
  std::string name;
  // A bracketed IPv6 host: "[::1]:8080" gives "::1"; an unclosed bracket keeps everything after
  // '['.
  if (!v.empty() && v.front() == '[') {
    auto close = v.find(']');
    name = close == std::string::npos ? v.substr(1) : v.substr(1, close - 1);
  } else {
    // Otherwise the text after the last ':' is taken as the port: "Localhost:3000" becomes
    // "localhost".
    auto colon = v.rfind(':');
    name = colon == std::string::npos ? v : v.substr(0, colon);
  }
  return ascii_lower(name);
}

namespace {

bool is_loopback_name(const std::string& name) {
  return name == "localhost" || name == "127.0.0.1" || name == "::1";
}

// Writes a response record: status line, Content-Type, Content-Length and
// Cache-Control: no-store (bare 204s carry none of the three), then the body.
void write_response(tcp::socket& socket, const Response& r) {
  bhttp::response<bhttp::string_body> res;
  res.version(11);
  res.result(static_cast<unsigned>(r.status));
  res.set(bhttp::field::server, "marquill");
  // gmtime_r fills a local tm, so concurrent connection threads never share gmtime's static
  // buffer.
  res.set(bhttp::field::date, [] {
    char buf[64];
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    return std::string(buf);
  }());
  if (!r.bare) {
    res.set(bhttp::field::content_type, r.content_type);
    res.set(bhttp::field::content_length, std::to_string(r.body.size()));
    res.set(bhttp::field::cache_control, "no-store");
    res.body() = r.body;
  }
  // Connection: close goes on every answer, bare ones included, because finish ends the connection
  // after one exchange.
  res.set(bhttp::field::connection, "close");
  beast::error_code ec;
  // A write error is ignored; the caller still runs finish.
  bhttp::write(socket, res, ec);
}

// Ends a connection: stop sending, let the peer read the answer, and drain
// what it may still send (an unread body) briefly so no reset clobbers it.
void finish(tcp::socket& socket) {
  beast::error_code ec;
  // Half-closing sends end-of-stream, so the peer sees the whole answer while this side can still
  // read.
  socket.shutdown(tcp::socket::shutdown_send, ec);
  // Blocking mode with a 200 ms receive timeout bounds each read_some below, so a silent peer
  // holds the thread only briefly per read.
  socket.non_blocking(false, ec);
  struct timeval tv {0, 200000};
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[8192];
  std::size_t drained = 0;
  // At most 1 MiB (1u << 20) is drained; closing with unread data still queued could send a reset
  // that discards the answer.
  while (drained < (1u << 20)) {
    std::size_t n = socket.read_some(asio::buffer(buf), ec);
    if (ec || n == 0) break;
    drained += n;
  }
  socket.close(ec);
}

Response plain(int status, std::string text) { return Response::text(std::move(text), status); }

}  // namespace

bool is_allowed_host(const std::string& host_header, const std::string& configured_host) {
  std::string name = host_name_of(host_header);
  // An empty or missing Host is refused.
  if (name.empty()) return false;
  if (is_loopback_name(name)) return true;
  // The configured bind address is a bare name or IP literal (no port).
  std::string configured = ascii_lower(trim(configured_host));
  // A bracketed configured address such as "[fe80::1]" is reduced to "fe80::1" so it compares with
  // host_name_of's output.
  if (!configured.empty() && configured.front() == '[') configured = host_name_of(configured);
  return name == configured;
}

bool local_same_origin(const Request& request) {
  std::string host = request.header("host");
  if (request.header("origin") != "http://" + host) return false;
  if (!is_loopback_name(host_name_of(host))) return false;
  return request.header("x-marquill-request") == "1";
}

HttpServer::HttpServer(ServerConfig config) : config_(std::move(config)) {}
HttpServer::~HttpServer() { stop(); }

bool HttpServer::bind(unsigned short port) {
  beast::error_code ec;
  tcp::resolver resolver(io_);
  auto results = resolver.resolve(config_.bind_host, std::to_string(port),
                                  tcp::resolver::numeric_service | tcp::resolver::passive, ec);
  if (ec) return false;
  // Resolved addresses are tried in order. The first one that opens, binds and listens is kept and
  // the rest are skipped.
  for (const auto& entry : results) {
    auto acceptor = std::make_unique<tcp::acceptor>(io_);
    acceptor->open(entry.endpoint().protocol(), ec);
    if (ec) continue;
    ::fcntl(acceptor->native_handle(), F_SETFD, FD_CLOEXEC);  // a restart re-binds this port
    // reuse_address lets a restart bind the port while earlier connections linger in TIME_WAIT.
    acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    acceptor->bind(entry.endpoint(), ec);
    if (ec) continue;
    acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) continue;
    // port_ is read from the bound socket, so bind(0) records the port the kernel chose.
    port_ = acceptor->local_endpoint().port();
    acceptor_ = std::move(acceptor);
    return true;
  }
  return false;
}

void HttpServer::serve() {
  for (;;) {
    beast::error_code ec;
    tcp::socket socket(io_);
    acceptor_->accept(socket, ec);
    if (ec) {
      // Once stop() has closed the acceptor, accept fails and the loop ends. Other errors back off
      // for 5 ms and retry.
      if (!acceptor_->is_open()) return;
      if (ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // e.g. out of file descriptors
      continue;
    }
    ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
    // The detached thread uses `this`, so the HttpServer must outlive every connection still being
    // handled.
    std::thread([this, s = std::move(socket)]() mutable { handle_connection(std::move(s)); }).detach();
  }
}

void HttpServer::stop() {
  if (acceptor_) {
    beast::error_code ec;
    acceptor_->close(ec);
  }
}

void HttpServer::handle_connection(tcp::socket socket) const {
  beast::error_code ec;
  beast::flat_buffer buffer;
  bhttp::request_parser<bhttp::empty_body> head;
  head.header_limit(64 * 1024);
  // The head parser has no body limit; the cap is chosen per route once routing is known.
  head.body_limit(boost::none);  // the route's own cap is applied below
  bhttp::read_header(socket, buffer, head, ec);
  if (ec) {
    // A client that closed before sending a full head gets no answer; any other head error gets
    // 400.
    if (ec != bhttp::error::end_of_stream && ec != asio::error::eof && ec != asio::error::connection_reset)
      write_response(socket, plain(400, "Bad request"));
    finish(socket);
    return;
  }
  const auto& msg = head.get();

  Request request = request_from_head(msg, port_);

  if (!is_allowed_host(request.header("host"), config_.bind_host)) {
    write_response(socket, Response::error("Requests must name this computer (localhost) as their host.", 403));
    finish(socket);
    return;
  }
  if (request.method != "GET" && request.method != "PUT" && request.method != "POST") {
    write_response(socket, plain(501, "Unsupported method (" + request.method + ")"));
    finish(socket);
    return;
  }

  const Route* route = match_route(config_.routes, request.method, request.path);
  // An unrouted GET falls through to fallback_get; any other unrouted method gets 404.
  if (!route && request.method != "GET") {
    write_response(socket, Response::error("not found", 404));
    finish(socket);
    return;
  }
  if (route && route->guard.on && !local_same_origin(request)) {
    write_response(socket, Response::error(route->guard.message, 403));
    finish(socket);
    return;
  }
  // Unrouted GETs use JSON_BODY_LIMIT.
  std::size_t cap = route ? route->max_body : JSON_BODY_LIMIT;
  auto declared = head.content_length();
  // A declared Content-Length above the cap is refused before any body byte is read. A body
  // without a declared length is limited by body_limit below.
  if ((declared && *declared > cap)) {
    write_response(socket, Response::error("Request body too large.", 413));
    finish(socket);
    return;
  }

  // The head parser is already done when the request declares no body.
  if (!head.is_done()) {
    // Moving the head parser into a string_body parser keeps the parsed header, and the already
    // buffered bytes stay in `buffer`.
    bhttp::request_parser<bhttp::string_body> full(std::move(head));
    full.body_limit(cap);
    bhttp::read(socket, buffer, full, ec);
    if (ec == bhttp::error::body_limit) {
      write_response(socket, Response::error("Request body too large.", 413));
      finish(socket);
      return;
    }
    if (ec) {  // the client went away or sent a broken body
      finish(socket);
      return;
    }
    request.body = std::move(full.get().body());
  }

  Response response;
  try {
    response = route ? route->handler(request) : config_.fallback_get(request);
  } catch (const std::exception& e) {
    std::cerr << "error: " << request.method << " " << request.path << ": " << e.what() << std::endl;
    finish(socket);
    return;
  } catch (...) {
    std::cerr << "error: " << request.method << " " << request.path << ": unknown failure" << std::endl;
    finish(socket);
    return;
  }
  write_response(socket, response);
  finish(socket);
  // after_send runs on this connection's thread, after the socket has been closed.
  if (response.after_send) response.after_send();
}

}  // namespace marquill
