/*
 * Builds the attachment list for one note once note_path accepts the slug and file. It reads the
 * folder named after the note file's stem under notes/assets and keeps regular files, sorted by
 * name, as JSON records with a relative path and a download URL.
 */
#include "vault/files_payload.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "http/request.hpp"
#include "server/process.hpp"
#include "vault/paths.hpp"

namespace marquill {

json files_payload(const std::string& slug, const std::string& file) {
  if (!note_path(slug, file)) return nullptr;
  const std::string stem = fs::path(file).stem().string();
  const fs::path folder = BASE_DIR / slug / "notes" / "assets" / stem;

  struct Entry {
    std::string name;
    std::uintmax_t size;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  // The error_code overloads make a missing or unreadable folder end the loop without throwing, so
  // the result is an empty "files" array.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string name = p.filename().string();
    if (name == "README.txt" || p.extension() == ".tmp") continue;
    std::error_code sec;
    if (!fs::is_regular_file(p, sec)) continue;  // follows symbolic links
    std::uintmax_t size = fs::file_size(p, sec);
    if (sec) continue;  // vanished while listing
    entries.push_back({std::move(name), size});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

  json files = json::array();
  for (const auto& e : entries) {
    // For file "keynote.md", "slide.png" gets rel "assets/keynote/slide.png", which is the "dir"
    // value without its leading "notes/".
    std::string rel = "assets/" + stem + "/" + e.name;
    files.push_back(json{{"name", e.name},
                         {"size", e.size},
                         {"is_image", is_image_name(e.name)},
                         {"rel", rel},
                         {"url", "/assets?slug=" + percent_encode(slug) + "&path=" + percent_encode(rel)}});
  }
  return json{{"dir", "notes/assets/" + stem + "/"}, {"files", std::move(files)}};
}

}  // namespace marquill
