/*
 * Finds the running executable through /proc/self/exe. From it, the code decides whether the
 * installed layout exists and picks resource folders either there or in the checkout named by
 * MARQUILL_SOURCE_ROOT.
 */
#include "server/resources.hpp"

#include <system_error>

namespace marquill {

fs::path executable_path() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  // On failure the answer is an empty path.
  return ec ? fs::path() : p;
}

// Two parent_path steps go from <prefix>/bin/marquill up to <prefix>.
fs::path resource_dir() { return executable_path().parent_path().parent_path() / "share" / "marquill"; }

bool is_packaged() {
  std::error_code ec;
  return fs::is_directory(resource_dir(), ec);
}

fs::path component_dir() {
  if (is_packaged()) return resource_dir();
  return fs::path(MARQUILL_SOURCE_ROOT) / "packages" / "local-app";
}

fs::path tools_dir() {
  if (is_packaged()) return resource_dir() / "tools";
  return fs::path(MARQUILL_SOURCE_ROOT) / "tools";
}

}  // namespace marquill
