#pragma once
// Where the application's resources are: the build tree finds them in the
// checkout, the installed layout (`cmake --install`: <prefix>/bin/marquill,
// <prefix>/share/marquill/) in its resource folder.
#include <filesystem>

namespace marquill {

namespace fs = std::filesystem;

// The running executable, symbolic links resolved.
fs::path executable_path();
// Whether this process runs from the installed layout.
bool is_packaged();
// The installed resource folder <prefix>/share/marquill (meaningful when packaged).
fs::path resource_dir();
// The folder that holds the server component: the resource folder when
// packaged, packages/local-app of the checkout otherwise.
fs::path component_dir();
// tools/ with the starter agenda: in the resource folder when packaged, at
// the root of the checkout otherwise.
fs::path tools_dir();

}  // namespace marquill
