/*
 * Switches the served vault by recording it in the app state and restarting the process into it.
 * post_vault_switch checks and creates the folder, then set_current_vault puts it at the front of
 * recents under STATE_LOCK. Unless MARQUILL_DIR pins the vault, the response's after_send hook
 * starts a detached thread that waits and relaunches. The restart either spawns the installed
 * launcher in a new session and exits, or re-executes the same executable with its stored
 * arguments and the request's port.
 */
#include "server/vault_switch.hpp"

#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <algorithm>
#include <iostream>
#include <thread>

#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "server/app_state.hpp"
#include "server/process.hpp"
#include "server/resources.hpp"

extern char** environ;

namespace marquill {

namespace {

// Serialises the read-modify-write of the app state within this process.
std::mutex STATE_LOCK;

Response refuse(const std::string& message) {
  return Response::json_body(json{{"ok", false}, {"error", message}}, 400);
}

bool env_pinned() {
  const char* env = std::getenv("MARQUILL_DIR");
  return env && *env;
}

// std::_Exit and execve skip flushing the C++ streams, hence the explicit flush after the 400 ms
// wait.
[[noreturn]] void relaunch(unsigned short port) {
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  std::cout.flush();
  std::string launcher = (executable_path().parent_path() / "marquill").string();
  // The launcher is the "marquill" file beside the executable. It is used only in the installed
  // layout and only when it is executable.
  if (is_packaged() && ::access(launcher.c_str(), X_OK) == 0) {
    char* argv[] = {launcher.data(), nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // POSIX_SPAWN_SETSID starts the child in a new session of its own, apart from the session of
    // this process, which exits right after.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    posix_spawn(&pid, launcher.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    std::_Exit(0);
  }
  ::setenv("MARQUILL_PORT", std::to_string(port).c_str(), 1);
  std::vector<char*> argv;
  for (auto& arg : PROCESS_ARGS) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string self = executable_path().string();
  ::execve(self.c_str(), argv.data(), environ);
  std::_Exit(0);  // exec failed: the stored choice applies at the next start
}

}  // namespace

void set_current_vault(const std::string& path) {
  std::lock_guard<std::mutex> guard(STATE_LOCK);
  json state = read_app_state();
  // path goes first. Old entries then follow in order, skipping non-strings, empties, path itself
  // and repeats, until there are 8 in all; for example, recents [a, b, a] switched to c become [c,
  // a, b].
  json recents = json::array({path});
  if (auto it = state.find("recents"); it != state.end() && it->is_array()) {
    for (const auto& entry : *it) {
      // The cap of 8 includes path, so at most 7 old entries survive.
      if (recents.size() >= 8) break;
      if (entry.is_string() && !entry.get<std::string>().empty() && entry.get<std::string>() != path &&
          std::find(recents.begin(), recents.end(), entry) == recents.end())
        recents.push_back(entry);
    }
  }
  state["current_vault"] = path;
  state["recents"] = recents;
  write_app_state(state);
}

Response post_vault_switch(const Request& request) {
  json body;
  try {
    // A body that fails to parse is treated as an empty object, which ends in the "No folder path
    // given." refusal.
    body = request.json_body();
  } catch (const json::exception&) {
    body = json::object();
  }
  std::string raw;
  if (body.is_object()) {
    auto it = body.find("path");
    if (it != body.end() && it->is_string()) raw = trim(it->get<std::string>());
  }
  if (raw.empty()) return refuse("No folder path given.");

  std::string path;
  try {
    // Any std::exception from expanding or resolving the path becomes the "Invalid folder path."
    // refusal.
    path = resolve_path(expand_user(raw)).string();
  } catch (const std::exception&) {
    return refuse("Invalid folder path.");
  }
  std::error_code ec;
  // A path that exists but is not a folder is refused; a missing path is created below.
  if (fs::exists(path, ec) && !fs::is_directory(path, ec)) return refuse("That path is a file, not a folder.");
  // Switching to the vault already served answers ok without writing state or relaunching.
  if (path == BASE_DIR.string())
    return Response::json_body(json{{"ok", true}, {"path", path}, {"relaunching", false}});
  fs::create_directories(path, ec);
  if (ec) return refuse("Could not create folder: " + ec.message());

  set_current_vault(path);
  // With MARQUILL_DIR set, the choice is still stored. A restart would resolve the pinned folder
  // again, so none is requested.
  if (env_pinned())
    return Response::json_body(
        json{{"ok", true}, {"path", path}, {"relaunching", false}, {"env_pinned", true}});
  Response r = Response::json_body(json{{"ok", true}, {"path", path}, {"relaunching", true}});
  unsigned short port = request.port;
  // The relaunch is attached to the response's after_send hook rather than started here.
  r.after_send = [port] { request_vault_relaunch(port); };
  return r;
}

// The thread is detached because relaunch never returns: it ends or replaces the process.
void request_vault_relaunch(unsigned short port) { std::thread([port] { relaunch(port); }).detach(); }

}  // namespace marquill
