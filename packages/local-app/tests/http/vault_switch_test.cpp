// Switching vaults: the answers, what the app state remembers, and the
// restart into the new vault on the same port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/json.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

// Reads the prod channel's state file under the process's HOME. It is only meaningful after a
// switch that stores state has written it.
json state_of(const ServerProcess& s) {
  return parse_json(read_text(s.home() / ".config/marquill/prod/state.json"));
}

// Folds the HTTP status into the parsed body under "status", so a whole answer can be compared
// with one JSON equality.
json switch_to(const ServerProcess& s, const json& body) {
  auto r = s.post("/api/vault/switch", body.dump());
  json j = parse_json(r.body);
  j["status"] = r.status;
  return j;
}

}  // namespace

// Every refusal is 400 with ok false. Blank and null paths count as no path, and an unknown tilde
// user is an invalid path. A path running through a regular file fails at folder creation, with
// the system error text appended.
TEST(VaultSwitch, RefusalsAndTheCurrentVault) {
  TempDir vault, other;
  write_text(other.path / "a-file.txt", "x");
  ServerProcess s(vault.path);
  struct Case {
    json body;
    std::string error;
  } cases[] = {
      {json::object(), "No folder path given."},
      {{{"path", "   "}}, "No folder path given."},
      {{{"path", nullptr}}, "No folder path given."},
      {{{"path", "~no-such-user-here/x"}}, "Invalid folder path."},
      {{{"path", (other.path / "a-file.txt").string()}}, "That path is a file, not a folder."},
      {{{"path", (other.path / "a-file.txt/sub").string()}}, "Could not create folder: Not a directory"},
  };
  for (const auto& c : cases) {
    json r = switch_to(s, c.body);
    EXPECT_EQ(r["status"], 400) << c.body;
    EXPECT_EQ(r["ok"], false) << c.body;
    EXPECT_EQ(r["error"], c.error) << c.body;
  }
  // A body that is not JSON is treated the same as one with no path.
  auto broken = s.post("/api/vault/switch", "{not json");
  EXPECT_EQ(broken.status, 400);
  EXPECT_EQ(parse_json(broken.body)["error"], "No folder path given.");

  // A trailing slash still names the current vault: ok without relaunch, the path comes back
  // without the slash, and no state file is written.
  json same = switch_to(s, {{"path", vault.path.string() + "/"}});
  EXPECT_EQ(same, (json{{"ok", true}, {"path", vault.path.string()}, {"relaunching", false}, {"status", 200}}));
  EXPECT_FALSE(fs::exists(s.home() / ".config/marquill/prod/state.json"));
}

// env_pinned is true, so switches are recorded but this process never relaunches. After nine
// switches recents hold eight entries, newest first, so dirs[0] has dropped off the end.
TEST(VaultSwitch, PinnedVaultStoresChoicesNewestFirst) {
  TempDir vault, root;
  ServerProcess s(vault.path);
  std::vector<std::string> dirs;
  for (int i = 0; i < 9; ++i) {
    // Neither v<i> nor deep exists yet, and the switch must create both levels.
    fs::path dir = root.path / ("v" + std::to_string(i)) / "deep";  // created on the way
    json r = switch_to(s, {{"path", dir.string()}});
    EXPECT_EQ(r, (json{{"ok", true}, {"path", dir.string()}, {"relaunching", false}, {"env_pinned", true},
                       {"status", 200}}));
    EXPECT_TRUE(fs::is_directory(dir));
    dirs.push_back(dir.string());
  }
  json state = state_of(s);
  EXPECT_EQ(state["current_vault"], dirs[8]);
  ASSERT_EQ(state["recents"].size(), 8u);
  EXPECT_EQ(state["recents"][0], dirs[8]);
  EXPECT_EQ(state["recents"][7], dirs[1]);

  // Back to an older one: it moves to the front, once.
  switch_to(s, {{"path", dirs[3]}});
  state = state_of(s);
  EXPECT_EQ(state["recents"][0], dirs[3]);
  // Still eight entries: dirs[3] moves from its old position to the front rather than being
  // duplicated.
  EXPECT_EQ(std::count(state["recents"].begin(), state["recents"].end(), json(dirs[3])), 1);
  EXPECT_EQ(state["recents"].size(), 8u);
  // The pinned process keeps serving its vault.
  EXPECT_EQ(parse_json(s.get("/api/vault").body)["current"], vault.path.string());
}

// Six concurrent switches to distinct folders. The count reaches six only if no update to the
// state file overwrites another.
TEST(VaultSwitch, SimultaneousSwitchesLoseNoRecent) {
  TempDir vault, root;
  ServerProcess s(vault.path);
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&, i] { switch_to(s, {{"path", (root.path / std::to_string(i)).string()}}); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(state_of(s)["recents"].size(), 6u);
}

TEST(VaultSwitch, RestartsIntoTheNewVaultOnTheSamePort) {
  TempDir root;
  ServerProcess s(root.path, {{"MARQUILL_DIR", "<unset>"}});
  fs::path next = root.path / "next";
  // The path begins with ~/.. and climbs from the home's parent down to next. The reply can name
  // next only if tilde expansion and normalisation both happen first.
  json r = switch_to(s, {{"path", "~/../" + next.lexically_relative(s.home().parent_path()).string()}});
  EXPECT_EQ(r["relaunching"], true);
  EXPECT_EQ(r["path"], next.string());
  std::string current;
  // Polls up to 100 times, 100 ms apart (about 10 s), until the process relaunched on the same
  // port reports the new vault. Requests that land between the old and new process throw and are
  // ignored.
  for (int i = 0; i < 100 && current != next.string(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    try {
      auto v = s.get("/api/vault");
      if (v.status == 200) current = parse_json(v.body)["current"];
    } catch (const std::exception&) {
      // between processes: connection refused
    }
  }
  EXPECT_EQ(current, next.string());
}
