#pragma once
// Test support: a temporary vault, and the built marquill-server started on
// it as a child process, with a tiny HTTP client that talks to it the way a
// browser would (raw bytes in, status, headers and body out).
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace marquill::testing {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with everything in it on destruction.
struct TempDir {
  fs::path path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

void write_text(const fs::path& path, const std::string& text);  // creates parent folders
std::string read_text(const fs::path& path);

struct HttpResponse {
  int status = 0;                              // 0 when the server closed without an answer
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;
  bool has(const std::string& header) const { return headers.count(header) > 0; }
  std::string header(const std::string& name) const;
};

class ServerProcess {
 public:
  // Starts marquill-server over `vault` with MARQUILL_NOOPEN=1,
  // MARQUILL_SEED_STARTER=0 and a private XDG_CONFIG_HOME and HOME unless
  // `env` overrides them (a value "<unset>" removes a variable). Waits for the banner; fails the test if none comes.
  explicit ServerProcess(const fs::path& vault, std::map<std::string, std::string> env = {},
                         std::vector<std::string> args = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short port() const { return port_; }
  const std::string& banner() const { return banner_; }
  pid_t pid() const { return pid_; }
  // Home and config folders the server sees (for app state files).
  const fs::path& home() const { return home_.path; }

  // A request as the application's own page sends it: Host 127.0.0.1:<port>,
  // and for PUT and POST the matching Origin and X-Marquill-Request: 1.
  // A header given the value "<omit>" is not sent.
  HttpResponse request(const std::string& method, const std::string& target,
                       const std::string& body = {},
                       const std::map<std::string, std::string>& headers = {}) const;
  HttpResponse get(const std::string& target) const { return request("GET", target); }
  HttpResponse put(const std::string& target, const std::string& body) const {
    return request("PUT", target, body);
  }
  HttpResponse post(const std::string& target, const std::string& body) const {
    return request("POST", target, body);
  }
  // Sends raw bytes and reads the raw answer until the server closes.
  std::string raw(const std::string& bytes) const;

  // Stops the server (SIGTERM, then SIGKILL) and returns its exit status.
  int stop();
  // Kills the server at once with SIGKILL, as a crash or power cut would.
  void kill_hard();
  // Everything the server printed on stderr so far.
  std::string stderr_text() const;

 private:
  TempDir home_;
  fs::path stderr_path_;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::string banner_;
};

// Sends raw bytes to 127.0.0.1:<port> and reads until the peer closes.
std::string raw_exchange(unsigned short port, const std::string& bytes);
// Parses a raw HTTP/1.1 answer.
HttpResponse parse_http_response(const std::string& raw);

}  // namespace marquill::testing
