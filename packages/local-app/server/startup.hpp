#pragma once
// Start-up of the server component: where the vault and the UI are.
#include <filesystem>

namespace marquill {

namespace fs = std::filesystem;

// MARQUILL_DIR, else the app state's current_vault, else DEFAULT_VAULT;
// "~" expanded, made absolute with symbolic links resolved.
fs::path resolve_base_dir();
// The first candidate folder holding index.html (else the first candidate).
fs::path find_static();

}  // namespace marquill
