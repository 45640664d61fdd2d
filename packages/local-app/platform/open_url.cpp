/*
 * Starts xdg-open on a URL as a child process and returns as soon as it has started, without
 * waiting for it to finish.
 */
#include "platform/open_url.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace marquill {

bool open_in_browser(const std::string& url) {
  std::string program = "xdg-open";
  std::string arg = url;
  // argv needs non-const char pointers, hence the mutable copies.
  char* argv[] = {program.data(), arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stdout and stderr go to /dev/null so the helper's output never mixes into the app's.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  // A detached thread waits for the child so it does not linger as a zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);  // reap it; its result does not matter
  }).detach();
  return true;
}

}  // namespace marquill
