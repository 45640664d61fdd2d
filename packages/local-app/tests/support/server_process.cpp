/*
 * Implements the test helpers: a self-removing temporary folder, whole-file text read and write,
 * and a child-process server with a minimal HTTP client over loopback. ServerProcess builds the
 * child's environment from the test's own, forks and execs the server binary, then reads its
 * stdout until a banner line with the listening port appears. Requests then go to that port
 * through raw_exchange, and parse_http_response splits the raw answer. A detached thread keeps
 * draining stdout, and stop or the destructor ends the child with SIGTERM and, if it lingers,
 * SIGKILL.
 */
#include "support/server_process.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

// The process environment, copied as the base for the child's variables.
extern char** environ;

namespace marquill::testing {

TempDir::TempDir() {
  // mkdtemp fills in the trailing XXXXXX in place, so the template must be a writable string;
  // canonical then resolves any link in the temp path so paths built from it are already resolved.
  std::string tmpl = (fs::temp_directory_path() / "marquill-test-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path = fs::canonical(tmpl);
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ec;
  fs::remove_all(path, ec);
}

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // Binary mode and truncation make the file hold exactly the given text, with no newline
  // translation.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string HttpResponse::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

std::string raw_exchange(unsigned short port, const std::string& bytes) {
  // SOCK_CLOEXEC keeps the socket from being inherited by a server child forked later.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    throw std::runtime_error("connect failed");
  }
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; on an error or
    // zero the loop stops and whatever answer arrives is still read.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string out;
  char buf[65536];
  // Reads until the server closes, recv fails, or 30 seconds pass without data; in every case the
  // bytes received so far are returned.
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

HttpResponse parse_http_response(const std::string& raw) {
  HttpResponse r;
  // Without the blank line ending the head, the result stays at status 0 with no headers or body.
  auto head_end = raw.find("\r\n\r\n");
  if (head_end == std::string::npos) return r;
  std::istringstream head(raw.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  std::istringstream status_line(line);
  std::string version;
  // The status line is read as version then code, e.g. HTTP/1.1 404 Not Found gives 404; the
  // reason text is dropped.
  status_line >> version >> r.status;
  while (std::getline(head, line)) {
    // getline splits on \n only, so the \r of each CRLF is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    // Names are lower-cased so has() and header() match regardless of the server's spelling; a
    // repeated header keeps its last value.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    r.headers[name] = value;
  }
  // The body is everything after the blank line, with no Content-Length or chunked decoding.
  r.body = raw.substr(head_end + 4);
  return r;
}

ServerProcess::ServerProcess(const fs::path& vault, std::map<std::string, std::string> env,
                             std::vector<std::string> args) {
  // Starts from the parent's environment and removes every MARQUILL variable the test might have
  // set, so only the values chosen below and in env reach the server.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const char* name : {"MARQUILL_DIR", "MARQUILL_PORT", "MARQUILL_HOST", "MARQUILL_CHANNEL",
                           "MARQUILL_SEED_STARTER", "MARQUILL_NOW", "MARQUILL_TEST_SERVER_BIN"})
    vars.erase(name);
  // One generator, seeded once, shared by every ServerProcess.
  static std::mt19937 rng{std::random_device{}()};
  vars["MARQUILL_DIR"] = vault.string();
  // A random port from 20000 to 49999 makes clashes between parallel runs less likely; the port
  // actually used is read from the banner.
  vars["MARQUILL_PORT"] = std::to_string(20000 + rng() % 30000);
  vars["MARQUILL_NOOPEN"] = "1";
  vars["MARQUILL_SEED_STARTER"] = "0";
  // HOME and XDG_CONFIG_HOME point into this object's own temporary folder, which is removed along
  // with anything the server stored there.
  vars["HOME"] = home_.path.string();
  vars["XDG_CONFIG_HOME"] = (home_.path / ".config").string();
  // Caller overrides come last, so they win over the defaults above, and "<unset>" can remove one
  // of them too.
  for (auto& [k, v] : env) {
    if (v == "<unset>")
      vars.erase(k);
    else
      vars[k] = v;
  }
  std::vector<std::string> env_strings;
  for (auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  // envp and argv point into env_strings and argv_strings, which must stay alive until execve.
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  // MARQUILL_TEST_SERVER_BIN runs another build of the server (an installed copy).
  const char* bin = std::getenv("MARQUILL_TEST_SERVER_BIN");
  // An empty MARQUILL_TEST_SERVER_BIN counts as unset and falls back to MARQUILL_SERVER_BIN.
  std::vector<std::string> argv_strings{bin && *bin ? bin : MARQUILL_SERVER_BIN};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  stderr_path_ = home_.path / "server.stderr";
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  // In the child, stdout goes to the pipe and stderr to a file in the private home; if execve
  // fails the child exits with 127.
  if (pid_ == 0) {
    ::dup2(out_pipe[1], 1);
    int err = ::open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(err, 2);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  // Read stdout until the banner line arrives (or the child gives up).
  std::string out;
  // The banner must arrive within 20 seconds; each poll waits at most 200 ms so the deadline is
  // checked often, and end of file stops the wait early.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out_pipe[0], POLLIN, 0};
    if (::poll(&p, 1, 200) > 0) {
      char buf[4096];
      ssize_t n = ::read(out_pipe[0], buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
      auto pos = out.find("http://localhost:");
      if (pos != std::string::npos && out.find('\n', pos) != std::string::npos) {
        port_ = static_cast<unsigned short>(std::stoi(out.substr(pos + 17)));
        banner_ = out.substr(0, out.find('\n', pos));
        break;
      }
    }
  }
  // Keep draining stdout in the background so the child never blocks on it.
  int fd = out_pipe[0];
  // Without a reader the pipe would fill and the server would block writing to stdout; the thread
  // closes the descriptor when the child's end closes.
  std::thread([fd] {
    char buf[4096];
    while (::read(fd, buf, sizeof buf) > 0) {
    }
    ::close(fd);
  }).detach();
  // A missing banner fails the test without throwing, so the object is still built and its
  // destructor stops the child.
  if (port_ == 0) {
    ADD_FAILURE() << "server did not print its banner; output: " << out << "\nstderr: " << stderr_text();
  }
}

ServerProcess::~ServerProcess() { stop(); }

int ServerProcess::stop() {
  // A pid_ of -1 means never started or already reaped, and -1 is returned.
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // Waits up to about 2 seconds, 100 checks 20 ms apart, for a clean exit before forcing SIGKILL.
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

void ServerProcess::kill_hard() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::string ServerProcess::stderr_text() const { return read_text(stderr_path_); }

HttpResponse ServerProcess::request(const std::string& method, const std::string& target,
                                    const std::string& body,
                                    const std::map<std::string, std::string>& headers) const {
  std::map<std::string, std::string> h;
  std::string host = "127.0.0.1:" + std::to_string(port_);
  h["Host"] = host;
  if (method != "GET") {
    h["Origin"] = "http://" + host;
    h["X-Marquill-Request"] = "1";
  }
  // Content-Length goes with every non-GET request, as 0 for an empty body, and with a GET only
  // when it has a body.
  if (!body.empty() || method != "GET") h["Content-Length"] = std::to_string(body.size());
  // Caller headers replace defaults with the same key; map keys are case-sensitive, so an override
  // must spell the name the same way, e.g. Origin, and headers go out in sorted key order.
  for (auto& [k, v] : headers) h[k] = v;
  std::string req = method + " " + target + " HTTP/1.1\r\n";
  for (auto& [k, v] : h)
    if (v != "<omit>") req += k + ": " + v + "\r\n";
  req += "\r\n" + body;
  return parse_http_response(raw_exchange(port_, req));
}

std::string ServerProcess::raw(const std::string& bytes) const { return raw_exchange(port_, bytes); }

}  // namespace marquill::testing
