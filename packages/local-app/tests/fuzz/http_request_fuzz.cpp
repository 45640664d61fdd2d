// The request reader and the checks that run before any handler (host,
// route, same-origin) never fail on any bytes.
#include <cstdint>
#include <string_view>

#include "http/request_reader.hpp"
#include "http/server.hpp"
#include "server/routes.hpp"

using namespace marquill;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  auto request = parse_request(raw, 1 << 20);
  if (!request) return 0;
  (void)is_allowed_host(request->header("host"), "127.0.0.1");
  (void)local_same_origin(*request);
  (void)match_route(route_table(), request->method, request->path);
  (void)request->query("slug");
  try {
    (void)request->json_body();
  } catch (const json::exception&) {
  }
  return 0;
}
