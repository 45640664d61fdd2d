// Attachments: uploads under free, sanitised names, and fetching files back
// from the conference's notes folder only.
#include <gtest/gtest.h>

#include <thread>

#include "platform/base64.hpp"
#include "platform/json.hpp"
#include "support/server_process.hpp"

using namespace marquill;
using namespace marquill::testing;

namespace {

// Uploads for this conference and note land in notes/assets/0940-talk.
const std::string SLUG = "2026-05-12-demo";
const std::string NOTE = "0940-talk";

// Each test gets a fresh vault holding one note. The server process starts only on the first
// server() call, after SetUp has written the note.
class Assets : public ::testing::Test {
 protected:
  TempDir vault;
  fs::path notes = vault.path / SLUG / "notes";
  // The upload route answers 404 for a note that does not exist, so the note must be written
  // before any upload.
  void SetUp() override { write_text(notes / (NOTE + ".md"), "---\n---\n\n# Talk\n"); }
  ServerProcess& server() {
    if (!server_) server_ = std::make_unique<ServerProcess>(vault.path);
    return *server_;
  }
  // Posts the body to the asset route for NOTE and checks the status. It returns the parsed answer
  // only on 200, else null JSON.
  json upload(const json& body, int expect = 200) {
    auto r = server().post("/api/asset?slug=" + SLUG + "&file=" + NOTE + ".md", body.dump());
    EXPECT_EQ(r.status, expect) << r.body;
    return r.status == 200 ? parse_json(r.body) : json();
  }

 private:
  std::unique_ptr<ServerProcess> server_;
};

}  // namespace

// Names are taken in order within one note folder. No filename gives img.png, an empty one the
// next free img-1.png, and a taken img.png becomes img-2.png. Spaces, slashes and each byte of é
// become dashes, so "../.." cannot leave the folder, and a name without an extension gets .png.
TEST_F(Assets, UploadNamesAreSanitisedAndNeverReused) {
  std::string png = "\x89PNG\r\n\x1a\nbytes";
  struct Case {
    json filename;
    std::string stored;
  } cases[] = {
      {nullptr, "img.png"},
      {"", "img-1.png"},
      {"img.png", "img-2.png"},
      {"My Photo \xc3\xa9.jpg", "My-Photo--.jpg"},
      {"screenshot", "screenshot.png"},
      {"../../escape.png", "..-..-escape.png"},
  };
  for (const auto& c : cases) {
    json body = {{"data", base64_encode(png)}};
    if (!c.filename.is_null()) body["filename"] = c.filename;
    json r = upload(body);
    std::string rel = "assets/" + NOTE + "/" + c.stored;
    // The answer holds a Markdown image link relative to the note and the /assets URL that fetches
    // the file.
    EXPECT_EQ(r, (json{{"markdown", "![](" + rel + ")"}, {"url", "/assets?slug=" + SLUG + "&path=" + rel}}));
    EXPECT_EQ(read_text(notes / rel), png) << c.stored;
  }
}

// A data: URL prefix is stripped before decoding, and a newline inside the base64 is ignored. With
// no data field at all, an empty file is still written.
TEST_F(Assets, DataUrlAndBareBase64StoreTheSameBytes) {
  std::string bytes = "GIF89a\x01\x02\x03";
  upload({{"data", "data:image/gif;base64," + base64_encode(bytes)}, {"filename", "a.gif"}});
  upload({{"data", base64_encode(bytes).insert(4, "\n")}, {"filename", "b.gif"}});
  upload({{"filename", "empty.png"}});
  EXPECT_EQ(read_text(notes / "assets" / NOTE / "a.gif"), bytes);
  EXPECT_EQ(read_text(notes / "assets" / NOTE / "b.gif"), bytes);
  EXPECT_EQ(read_text(notes / "assets" / NOTE / "empty.png"), "");
  auto r = server().get("/assets?slug=" + SLUG + "&path=assets/" + NOTE + "/a.gif");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.header("content-type"), "image/gif");
  EXPECT_EQ(r.body, bytes);
}

// The first upload stores img.png. A missing note gives a JSON 404. Base64 of a single character
// and an unparsable body both drop the connection, and the folder then holds only .png files. The
// server still answers afterwards.
TEST_F(Assets, BadUploadsWriteNothing) {
  upload({{"data", "QUJD"}}, 200);
  auto missing = server().post("/api/asset?slug=" + SLUG + "&file=0000-none.md", R"({"data": "QUJD"})");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, R"({"error": "not found"})");
  // Undecodable data and a malformed body close the connection unanswered.
  auto broken = server().post("/api/asset?slug=" + SLUG + "&file=" + NOTE + ".md", R"({"data": "Q", "filename": "x.png"})");
  EXPECT_EQ(broken.status, 0);
  EXPECT_EQ(server().post("/api/asset?slug=" + SLUG + "&file=" + NOTE + ".md", "{oops").status, 0);
  EXPECT_FALSE(fs::exists(notes / "assets" / NOTE / "x.png"));
  for (const auto& entry : fs::directory_iterator(notes / "assets" / NOTE))
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();  // no stray temporary file
  EXPECT_EQ(server().get("/api/vault").status, 200);
}

// Eight threads upload photo.png at once; each must get a distinct name, and exactly eight files
// must exist.
TEST_F(Assets, ConcurrentUploadsOfOneNameGetDistinctFiles) {
  constexpr int N = 8;
  std::vector<std::thread> threads;
  std::vector<std::string> names(N);
  // Starting the server here makes the lazy start in server() run once, not from several threads
  // at once.
  server();
  for (int i = 0; i < N; ++i)
    threads.emplace_back([&, i] {
      json r = upload({{"data", base64_encode("file " + std::to_string(i))}, {"filename", "photo.png"}});
      names[i] = r.value("markdown", "");
    });
  for (auto& t : threads) t.join();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  int files = 0;
  for (const auto& entry : fs::directory_iterator(notes / "assets" / NOTE)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, N);
}

// A note and an upper-case .PNG are both served as application/octet-stream. Each of these is
// refused with a plain "not found": a name containing "..", a parent path, a link leading out, an
// absolute path, a folder and an unknown slug.
TEST_F(Assets, FetchStaysInsideTheNotesFolder) {
  write_text(notes / "assets" / NOTE / "logo.PNG", "png");
  write_text(vault.path / SLUG / "agenda.json", "{}");
  // The link sits inside the assets folder but points outside notes, so comparing path text alone
  // would pass it.
  fs::create_symlink(vault.path / SLUG / "agenda.json", notes / "assets" / NOTE / "link.json");
  struct Case {
    std::string query;
    int status;
    std::string type;
  } cases[] = {
      {"slug=" + SLUG + "&path=" + NOTE + ".md", 200, "application/octet-stream"},
      {"slug=" + SLUG + "&path=assets/" + NOTE + "/logo.PNG", 200, "application/octet-stream"},
      {"slug=" + SLUG + "&path=assets/" + NOTE + "/a..b.png", 404, "text/plain"},
      {"slug=" + SLUG + "&path=../agenda.json", 404, "text/plain"},
      {"slug=" + SLUG + "&path=assets/" + NOTE + "/link.json", 404, "text/plain"},
      {"slug=" + SLUG + "&path=" + (vault.path / SLUG / "agenda.json").string(), 404, "text/plain"},
      {"slug=" + SLUG + "&path=assets", 404, "text/plain"},
      {"slug=not-a-slug&path=" + NOTE + ".md", 404, "text/plain"},
  };
  for (const auto& c : cases) {
    auto r = server().get("/assets?" + c.query);
    EXPECT_EQ(r.status, c.status) << c.query;
    EXPECT_EQ(r.header("content-type"), c.type) << c.query;
    if (c.status == 404) {
      EXPECT_EQ(r.body, "not found");
    }
  }
}
