// marquill-server: the server's own entry point. Seeds an empty vault when
// asked to, binds the first free port of ten and serves in the foreground.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "agenda/conference_creation.hpp"
#include "first_run/first_run.hpp"
#include "http/server.hpp"
#include "platform/open_url.hpp"
#include "server/process.hpp"
#include "server/routes.hpp"
#include "server/static_files.hpp"

using namespace marquill;

namespace {

// A whole number, as the start port must be; throws otherwise.
unsigned long parse_port(const std::string& text) {
  std::size_t used = 0;
  long value = std::stol(text, &used);
  if (used != text.size() || value < 0 || value > 65535) throw std::invalid_argument("not a port");
  return static_cast<unsigned long>(value);
}

// Ctrl+C: an empty line, "bye", and a normal exit.
void wait_for_interrupt() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  int sig = 0;
  sigwait(&set, &sig);
  std::cout << "\nbye" << std::endl;
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // Block SIGINT in every thread; one thread waits for it.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);

  PROCESS_ARGS.assign(argv, argv + argc);
  init_server();
  seed_starter_vault(create_conference);

  std::string port_text = "8787";
  if (const char* env = std::getenv("MARQUILL_PORT"))
    port_text = env;
  else if (argc > 1)
    port_text = argv[1];
  unsigned long start_port;
  try {
    start_port = parse_port(port_text);
  } catch (const std::exception&) {
    std::cerr << "marquill: the port must be a whole number, not '" << port_text << "'" << std::endl;
    return 2;
  }

  auto server = std::make_unique<HttpServer>(ServerConfig{route_table(), serve_static, HOST});
  bool bound = false;
  for (unsigned long port = start_port; port < start_port + 10 && port <= 65535; ++port) {
    if (server->bind(static_cast<unsigned short>(port))) {
      bound = true;
      break;
    }
  }
  if (!bound) {
    std::cout << "No free port in range" << std::endl;
    return 1;
  }
  std::string url = "http://localhost:" + std::to_string(server->port());
  std::cout << "marquill  \u2192  " << url << "   (Ctrl+C to stop)" << std::endl;
  if (const char* noopen = std::getenv("MARQUILL_NOOPEN"); !noopen || !*noopen) open_in_browser(url);

  std::thread(wait_for_interrupt).detach();
  server->serve();
  return 0;
}
