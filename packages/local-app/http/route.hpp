#pragma once
// One row of a route table: method, path (a literal, or with a `<name>`
// segment matching the module-name pattern), same-origin guard, body cap and
// handler. The table itself lives in server/routes.cpp.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "http/request.hpp"

namespace marquill {

using Handler = std::function<Response(const Request&)>;

// Request bodies above this many bytes are refused with 413 before they are
// read, unless a route sets its own cap.
inline constexpr std::size_t JSON_BODY_LIMIT = 16u << 20;

struct Guard {
  bool on = false;
  std::string message;  // the 403 error text
};

struct Route {
  std::string method;
  std::string path;
  Guard guard;
  Handler handler;
  std::size_t max_body = JSON_BODY_LIMIT;
};

// The first route of `table` whose method and path match, or nullptr.
const Route* match_route(const std::vector<Route>& table, const std::string& method,
                         const std::string& path);

// `^[a-z0-9][a-z0-9_-]{0,31}$`
bool is_module_name(const std::string& name);

// The `<name>` segment of a path that matched a route with one (else empty).
std::string module_name_of(const std::string& path, const std::string& route_path);

}  // namespace marquill
