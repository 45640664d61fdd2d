// The server as a browser sees it: start-up banner and port choice, the host
// and same-origin checks, method and size limits, error shapes, the vault
// description and static files.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/json.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

// Holds a listening socket on 127.0.0.1:<port> (false when it cannot).
struct PortBlocker {
  // Stays -1 when socket creation, bind or listen fails. Callers check fd >= 0 before relying on
  // the port being busy, and the destructor closes only a non-negative descriptor.
  int fd = -1;
  // Binding and listening on loopback makes this port busy for any later bind. Nothing ever
  // accepts a connection, so a backlog of 1 is enough.
  explicit PortBlocker(unsigned short port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~PortBlocker() {
    if (fd >= 0) ::close(fd);
  }
};

// Below both the random ports other test servers use (20000 and up) and the
// kernel's ephemeral range, so only this test claims them.
unsigned short pick_port() { return static_cast<unsigned short>(10000 + (::getpid() * 37) % 9000); }

}  // namespace

// server is built from vault.path, so vault must stay declared first; members are constructed in
// declaration order. Each test gets a fresh temporary vault and its own server process.
class ServerCore : public ::testing::Test {
 protected:
  TempDir vault;
  ServerProcess server{vault.path};
};

// The URL carries the port the process actually bound, which can differ from the requested one
// when that port is busy.
TEST_F(ServerCore, BannerNamesLocalhostUrl) {
  EXPECT_EQ(server.banner(), "marquill  \u2192  http://localhost:" + std::to_string(server.port()) +
                                 "   (Ctrl+C to stop)");
}

// A GET miss answers in plain text, while PUT and POST misses answer with a JSON error object.
// Every 404 carries Cache-Control: no-store. A path with a ".." segment gets the same 404 as a
// missing file.
TEST_F(ServerCore, ErrorShapesByMethod) {
  struct Case {
    std::string method, path;
    int status;
    std::string type, body;
  } cases[] = {
      {"GET", "/api/nothing-here", 404, "text/plain", "not found"},
      {"GET", "/api/module/Upper/events", 404, "text/plain", "not found"},
      {"PUT", "/api/nothing-here", 404, "application/json", R"({"error": "not found"})"},
      {"POST", "/api/nothing-here", 404, "application/json", R"({"error": "not found"})"},
      {"GET", "/../index.html", 404, "text/plain", "not found"},
      {"GET", "/no-such-file.js", 404, "text/plain", "not found"},
  };
  for (const auto& c : cases) {
    auto r = server.request(c.method, c.path);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    EXPECT_EQ(r.header("content-type"), c.type) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
    EXPECT_EQ(r.header("cache-control"), "no-store") << c.path;
  }
  // These methods get 501 even on a route that GET serves.
  for (std::string method : {"OPTIONS", "HEAD", "DELETE"})
    EXPECT_EQ(server.request(method, "/api/vault").status, 501) << method;
}

TEST_F(ServerCore, RefusesNonLoopbackHostBeforeRouting) {
  struct Case {
    std::string host;
    int status;
  } cases[] = {
      {"127.0.0.1:8787", 200}, {"localhost", 200},        {"LOCALHOST:1", 200}, {"[::1]:8787", 200},
      {"evil.example:8787", 403}, {"127.0.0.2:80", 403}, {"<omit>", 403},       {"localhost.evil.com", 403},
  };
  for (const auto& c : cases) {
    // Every case hits the same route, so a 403 here can only come from the Host check. Refusals
    // are JSON with an error key.
    auto r = server.request("GET", "/api/vault", "", {{"Host", c.host}});
    EXPECT_EQ(r.status, c.status) << c.host;
    if (c.status == 403) {
      EXPECT_TRUE(parse_json(r.body).contains("error"));
    }
  }
}

// Guarded POSTs need an Origin equal to the Host plus X-Marquill-Request set to 1, and each row
// breaks exactly one of these. The error text names the route's family, with a generic message for
// other guarded routes such as settings.
TEST_F(ServerCore, SameOriginCheckOnGuardedRoutes) {
  std::string p = std::to_string(server.port());
  struct Case {
    std::string route, host, origin, marker, error;
  } cases[] = {
      {"/api/conference/schedule", "127.0.0.1:" + p, "http://localhost:" + p, "1",
       "Schedule requests must originate in marquill."},
      {"/api/conference/schedule", "127.0.0.1:" + p, "http://127.0.0.1:" + p, "<omit>",
       "Schedule requests must originate in marquill."},
      {"/api/import", "localhost:" + p, "http://evil.example", "1", "Import requests must originate in marquill."},
      {"/api/chat/chatgpt/login", "localhost:" + p, "<omit>", "1", "Sign-in requests must originate in marquill."},
      {"/api/settings", "localhost:" + p, "http://localhost:" + p, "0", "Requests must originate in marquill."},
  };
  for (const auto& c : cases) {
    auto r = server.request("POST", c.route, "{}",
                            {{"Host", c.host}, {"Origin", c.origin}, {"X-Marquill-Request", c.marker}});
    EXPECT_EQ(r.status, 403) << c.route;
    EXPECT_EQ(parse_json(r.body), (json{{"error", c.error}})) << c.route;
  }
  // The IPv6 loopback literal with matching Origin passes the check (and then
  // reaches the route).
  auto r = server.request("POST", "/api/nothing", "{}",
                          {{"Host", "[::1]:" + p}, {"Origin", "http://[::1]:" + p}, {"X-Marquill-Request", "1"}});
  // 404 rather than 403 shows the bracketed Host and Origin compared equal and the request went on
  // to routing.
  EXPECT_EQ(r.status, 404);
  // Module result posts need no marker.
  r = server.request("POST", "/api/module/demo/result", "{}", {{"Origin", "<omit>"}, {"X-Marquill-Request", "<omit>"}});
  // Only the absence of 403 is checked. What the module result route answers to an empty object is
  // not asserted.
  EXPECT_NE(r.status, 403);
}

// 17 << 20 is 17 MiB, declared in Content-Length with no body sent. The server must answer 413
// from the header alone, without waiting for bytes that never arrive, and keep serving afterwards.
TEST_F(ServerCore, DeclaredBodyAboveCapIsRefusedUnread) {
  auto r = server.request("PUT", "/api/note?slug=x&file=y", "", {{"Content-Length", std::to_string(17u << 20)}});
  EXPECT_EQ(r.status, 413);
  EXPECT_TRUE(parse_json(r.body).contains("error"));
  EXPECT_EQ(server.get("/api/vault").status, 200);  // still serving
}

// Unlike every other response here, it has no body and none of these headers, not even no-store.
TEST_F(ServerCore, FaviconIsBare204) {
  auto r = server.get("/favicon.ico");
  EXPECT_EQ(r.status, 204);
  EXPECT_TRUE(r.body.empty());
  for (const char* h : {"content-type", "content-length", "cache-control"}) EXPECT_FALSE(r.has(h)) << h;
}

TEST_F(ServerCore, ServesIndexAsHtml) {
  auto r = server.get("/");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-type"), "text/html");
  EXPECT_NE(r.body.find("<html"), std::string::npos);
}

// The stored recents hold junk entries plus both vaults. The description drops non-strings, empty
// strings and null, and leaves out whichever vault is current, so one entry remains.
TEST(ServerStartup, VaultDescriptionWithStoredState) {
  TempDir vault, other;
  TempDir home;
  // The state file lists a number, an empty string, null, the current vault and another.
  write_text(home.path / ".config/marquill/prod/state.json",
             json{{"current_vault", other.path.string()},
                  {"recents", json::array({7, "", nullptr, vault.path.string(), other.path.string()})}}
                 .dump());
  // HOME and XDG_CONFIG_HOME both point into the temporary home, so the state file written above
  // is the one read.
  ServerProcess pinned(vault.path, {{"HOME", home.path.string()}, {"XDG_CONFIG_HOME", (home.path / ".config").string()}});
  json v = parse_json(pinned.get("/api/vault").body);
  EXPECT_EQ(v["current"], vault.path.string());  // MARQUILL_DIR wins over the stored choice
  EXPECT_EQ(v["env_pinned"], true);
  EXPECT_EQ(v["channel"], "prod");
  EXPECT_EQ(v["recents"], json::array({other.path.string()}));
  // default is derived from HOME alone, not from the state file.
  EXPECT_EQ(v["default"], (home.path / "Documents/marquill").string());

  // Without MARQUILL_DIR the stored choice is served.
  ServerProcess chosen(vault.path, {{"MARQUILL_DIR", "<unset>"}, {"HOME", home.path.string()},
                                     {"XDG_CONFIG_HOME", (home.path / ".config").string()}});
  // Once the stored current_vault is served, the pinned vault becomes the only recent and
  // env_pinned turns false.
  json c = parse_json(chosen.get("/api/vault").body);
  EXPECT_EQ(c["current"], other.path.string());
  EXPECT_EQ(c["env_pinned"], false);
  EXPECT_EQ(c["recents"], json::array({vault.path.string()}));
}

// The state file is truncated JSON, which must yield empty recents rather than a start-up failure.
// The tilde path expands against HOME and the symlink is resolved, so current names the real
// folder. The padded, capitalised channel is trimmed and lower-cased to dev, the folder that holds
// the broken file.
TEST(ServerStartup, TildeVaultAndBrokenStateFile) {
  TempDir home;
  write_text(home.path / ".config/marquill/dev/state.json", "[1, 2");
  fs::create_directories(home.path / "real");
  fs::create_symlink(home.path / "real", home.path / "notes");
  ServerProcess s(home.path, {{"MARQUILL_DIR", "~/notes"}, {"HOME", home.path.string()},
                              {"MARQUILL_CHANNEL", " Dev "}, {"XDG_CONFIG_HOME", (home.path / ".config").string()}});
  json v = parse_json(s.get("/api/vault").body);
  EXPECT_EQ(v["current"], (home.path / "real").string());
  EXPECT_EQ(v["channel"], "dev");
  EXPECT_EQ(v["recents"], json::array());
}

// A busy start port makes the server take the next one up. Ten busy ports from the start port
// exhaust the range, and the process exits.
TEST(ServerStartup, PortFallbackAndExhaustion) {
  TempDir vault;
  unsigned short base = pick_port();
  {
    PortBlocker first(base);
    // ASSERT because a failed bind would leave base free and make the +1 expectation meaningless.
    ASSERT_GE(first.fd, 0);
    ServerProcess s(vault.path, {{"MARQUILL_PORT", std::to_string(base)}});
    EXPECT_EQ(s.port(), base + 1);
  }
  // Without MARQUILL_PORT the first argument is the start port.
  {
    // base + 20 stays clear of base and base + 1, used just above.
    ServerProcess s(vault.path, {{"MARQUILL_PORT", "<unset>"}}, {std::to_string(base + 20)});
    EXPECT_EQ(s.port(), base + 20);
  }
  // unique_ptr keeps each blocker at a fixed address, so the descriptor is closed once. All ten
  // stay bound until the test ends, after the server has already exited.
  std::vector<std::unique_ptr<PortBlocker>> all;
  for (int i = 0; i < 10; ++i) all.push_back(std::make_unique<PortBlocker>(base + 40 + i));
  // Run through popen rather than ServerProcess, because the server never comes up. The adjacent
  // string literals join with MARQUILL_SERVER_BIN, so that macro must expand to a string literal,
  // and 2>&1 captures stderr too.
  std::string cmd = "MARQUILL_DIR=" + vault.path.string() + " MARQUILL_NOOPEN=1 MARQUILL_PORT=" +
                    std::to_string(base + 40) + " " MARQUILL_SERVER_BIN " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[256] = {};
  std::string out;
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  // pclose returns a wait status, and WEXITSTATUS extracts the exit code from it.
  int status = ::pclose(p);
  EXPECT_EQ(out, "No free port in range\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
}
