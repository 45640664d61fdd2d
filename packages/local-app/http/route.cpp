/*
 * Matches requests against a route table. Each route path is compared segment by segment, and a
 * `<name>` segment accepts only a module name. The first route whose method and path both match
 * wins. module_name_of repeats the same match to pull out the name.
 */
#include "http/route.hpp"

#include "platform/regex.hpp"
#include "platform/text.hpp"

namespace marquill {

namespace {

const Regex& module_name_re() {
  static const Regex re("^[a-z0-9][a-z0-9_-]{0,31}$");
  return re;
}

// Matches `path` against a pattern; fills `name` with the `<name>` segment.
bool path_matches(const std::string& pattern, const std::string& path, std::string* name) {
  // A pattern without '<' is compared literally, so "/api/x" matches only "/api/x".
  if (pattern.find('<') == std::string::npos) return pattern == path;
  auto want = split(pattern, '/');
  auto got = split(path, '/');
  // Segment counts must agree, so "/m/<name>" never matches "/m/a/b".
  if (want.size() != got.size()) return false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] == "<name>") {
      if (!is_module_name(got[i])) return false;
      if (name) *name = got[i];
    } else if (want[i] != got[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_module_name(const std::string& name) {
  // '\n' is refused before the pattern check, so "abc\n" fails however the anchors treat a
  // trailing newline.
  return name.find('\n') == std::string::npos && module_name_re().search(name);
}

const Route* match_route(const std::vector<Route>& table, const std::string& method, const std::string& path) {
  for (const auto& route : table)
    if (route.method == method && path_matches(route.path, path, nullptr)) return &route;
  return nullptr;
}

std::string module_name_of(const std::string& path, const std::string& route_path) {
  std::string name;
  // The boolean result is discarded; the name stays empty when route_path has no `<name>` segment.
  path_matches(route_path, path, &name);
  return name;
}

}  // namespace marquill
