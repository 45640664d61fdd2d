#pragma once
// Process-wide values, fixed once by init_server() before the HTTP server
// starts and only read afterwards (tests may set them directly).
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace marquill {

namespace fs = std::filesystem;

inline fs::path DEFAULT_VAULT;  // ~/Documents/marquill
inline fs::path BASE_DIR;       // the vault this process serves (absolute, links resolved)
inline fs::path STATIC_DIR;     // the browser user interface
inline std::string HOST = "127.0.0.1";
inline bool CHAT_OK = false;
inline fs::path CONFIG_DIR;        // BASE_DIR/.marquill
inline fs::path SETTINGS_PATH;     // CONFIG_DIR/settings.json
inline fs::path CHAT_HISTORY_DIR;  // BASE_DIR/.chat
inline fs::path CHAT_HISTORY_PATH;
inline fs::path CHAT_SESSION_ID_PATH;
inline fs::path CHAT_ARCHIVE_DIR;

// The command line this process was started with (for a restart).
inline std::vector<std::string> PROCESS_ARGS;

// One agent turn at a time, both chats, both providers.
inline std::mutex AGENT_LOCK;
// Serialises schedule-offset changes of agenda.json.
inline std::recursive_mutex SCHEDULE_LOCK;

// Runs the start-up order: vault resolved and created, static folder found,
// derived paths set, chat availability probed (server/startup.cpp).
void init_server();

// Sets BASE_DIR (made absolute, links resolved) and every path derived
// from it (used by init_server and tests).
void set_vault(const fs::path& vault);

}  // namespace marquill
