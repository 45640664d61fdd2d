// Killing the server with SIGKILL in the middle of saves and uploads never
// leaves a broken note: every note is whole (old or new content, all nine
// sections), and leftover temporary files are never listed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/base64.hpp"
#include "platform/json.hpp"
#include "support/server_process.hpp"
#include "vault/note_format.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

const std::string SLUG = "2026-05-12-crash";
// Client c picks NOTES[(c + i) % 3], so every client cycles through all three notes.
const std::vector<std::string> NOTES = {"0900-alpha.md", "0940-beta.md", "1020-gamma.md"};

// The test expects parse_note to find nine sections in what build_note writes from this single
// given section.
std::string initial_note(const std::string& title) {
  return build_note({{"title", title}}, title, {{"Human notes", "initial"}});
}

}  // namespace

TEST(CrashSafety, NotesSurviveSigkillMidSave) {
  TempDir vault;
  write_text(vault.path / SLUG / "agenda.json", R"({"conference": {"name": "Crash", "date": "2026-05-12"}, "events": []})");
  for (const auto& n : NOTES) write_text(vault.path / SLUG / "notes" / n, initial_note(n));

  std::mutex sent_mutex;
  // Each value is recorded before its request is sent, so any value the server might have written
  // before the kill is already in the set.
  std::map<std::string, std::set<std::string>> sent;  // note -> every Human notes value sent
  for (const auto& n : NOTES) sent[n].insert("initial");
  // A fixed seed keeps the kill delays the same from run to run.
  std::mt19937 rng(7);
  // 20000 bytes per value makes each write large, so a kill is likely to land while a file is
  // being written.
  const std::string filler(20000, 'x');

  for (int round = 0; round < 12; ++round) {
    auto server = std::make_unique<ServerProcess>(vault.path);
    ASSERT_NE(server->port(), 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    // Clients 0 to 2 save note sections; client 3 uploads an asset attached to a note.
    for (int c = 0; c < 4; ++c)
      clients.emplace_back([&, c] {
        for (int i = 0; !stop; ++i) {
          const std::string& note = NOTES[(c + i) % NOTES.size()];
          std::string value = "round " + std::to_string(round) + " client " + std::to_string(c) + " save " +
                              std::to_string(i) + " " + filler;
          {
            std::lock_guard<std::mutex> g(sent_mutex);
            sent[note].insert(value);
          }
          try {
            if (c == 3) {
              server->post("/api/asset?slug=" + SLUG + "&file=" + note,
                           json{{"data", base64_encode(filler)}, {"filename", "shot.png"}}.dump());
            } else {
              server->put("/api/note?slug=" + SLUG + "&file=" + note,
                          json{{"sections", {{"Human notes", value}, {"Scratchpad", value.substr(0, 40)}}}}.dump());
            }
          } catch (const std::exception&) {
            // A request throws once the server is killed; the client then ends.
            return;  // the server is gone
          }
        }
      });
    // Kill after 60 to 199 ms of traffic.
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + rng() % 140));
    server->kill_hard();
    // Set after the kill so clients that happen not to throw still leave their loop.
    stop = true;
    for (auto& t : clients) t.join();

    for (const auto& n : NOTES) {
      std::string text = read_text(vault.path / SLUG / "notes" / n);
      ParsedNote note = parse_note(text);
      // build_note(note) equal to text means the file is byte-for-byte in written form, so not
      // truncated or half-merged.
      EXPECT_EQ(note.sections.size(), 9u) << n << " round " << round;
      EXPECT_EQ(build_note(note), text) << n << " is not in the written form";
      EXPECT_TRUE(sent[n].count(note.sections["Human notes"])) << n << " holds a value nobody sent";
      EXPECT_EQ(note.title, n);
    }
  }

  // After the last crash, a fresh server lists no temporary file anywhere.
  ServerProcess server(vault.path);
  for (const auto& n : NOTES) {
    auto files = parse_json(server.get("/api/files?slug=" + SLUG + "&file=" + n).body);
    // Uploads that were killed midway may leave other files behind, but only .png names may be
    // listed.
    for (const auto& f : files["files"]) EXPECT_EQ(fs::path(f["name"].get<std::string>()).extension(), ".png") << f;
    auto got = server.get("/api/note?slug=" + SLUG + "&file=" + n);
    EXPECT_EQ(got.status, 200);
  }
}
