// First start of an empty vault: the starter conference appears when asked
// for, or when running from the installed layout; a vault holding anything
// visible is never touched.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/json.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

std::size_t conference_count(const ServerProcess& s) { return parse_json(s.get("/api/conferences").body).size(); }

}  // namespace

TEST(FirstRun, SeedsOnlyEmptyVaultsWhenAsked) {
  struct Case {
    std::string name;
    std::string seed;  // MARQUILL_SEED_STARTER
    std::vector<std::string> existing;
    std::size_t conferences;
  } cases[] = {
      {"empty, asked", "1", {}, 1},
      {"only app folders, asked", "1", {".marquill/settings.json", ".chat/concierge.jsonl", ".DS_Store"}, 1},
      {"one visible file, asked", "1", {"notes.txt"}, 0},
      {"empty, refused", "0", {}, 0},
      {"empty, build tree without a choice", "<unset>", {}, 0},
  };
  for (const auto& c : cases) {
    TempDir vault;
    for (const auto& f : c.existing) write_text(vault.path / f, "x");
    ServerProcess s(vault.path, {{"MARQUILL_SEED_STARTER", c.seed}});
    EXPECT_EQ(conference_count(s), c.conferences) << c.name;
    for (const auto& f : c.existing) EXPECT_EQ(read_text(vault.path / f), "x") << c.name;
  }
}

TEST(FirstRun, InstalledLayoutSeedsAndServesItsOwnResources) {
  TempDir prefix, vault;
  std::string cmd = "cmake --install \"" MARQUILL_BUILD_DIR "\" --prefix \"" + prefix.path.string() + "\" >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Run the installed copy, with no seeding variable: the installed layout seeds.
  setenv("MARQUILL_TEST_SERVER_BIN", (prefix.path / "bin/marquill-server").c_str(), 1);
  ServerProcess s(vault.path, {{"MARQUILL_SEED_STARTER", "<unset>"}});
  unsetenv("MARQUILL_TEST_SERVER_BIN");
  EXPECT_EQ(conference_count(s), 1u);
  auto index = s.get("/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.header("content-type"), "text/html");
  // A second start finds the vault no longer empty and leaves it alone.
  json before = parse_json(s.get("/api/conferences").body);
  s.stop();
  setenv("MARQUILL_TEST_SERVER_BIN", (prefix.path / "bin/marquill-server").c_str(), 1);
  ServerProcess again(vault.path, {{"MARQUILL_SEED_STARTER", "<unset>"}});
  unsetenv("MARQUILL_TEST_SERVER_BIN");
  EXPECT_EQ(parse_json(again.get("/api/conferences").body), before);
}
