/*
 * Serves files from a vault's notes folder and stores uploaded images beside a note. get_asset
 * checks the slug and the path, resolves both, and accepts only a regular file strictly inside the
 * notes folder. post_asset decodes a Base64 body, cleans the proposed name and writes a temporary
 * file. It then links that file under the first free name in assets/<note stem> and returns
 * Markdown and a URL that get_asset can serve.
 */
#include "server/asset_routes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/base64.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "server/process.hpp"
#include "server/static_files.hpp"
#include "vault/paths.hpp"

namespace marquill {

Response get_asset(const Request& request) {
  const Response not_found = Response::text("not found", 404);
  std::string slug = request.query("slug");
  std::string rel = request.query("path");
  // A path containing "..", even inside a name, is refused before anything is resolved. Every
  // refusal gives the same 404.
  if (!CONF_RE.search(slug) || rel.find("..") != std::string::npos) return not_found;
  fs::path notes = resolve_path(BASE_DIR / slug / "notes");
  fs::path file = resolve_path(notes / rel);
  std::error_code ec;
  // The containment test runs after resolve_path, on both resolved paths.
  if (!fs::is_regular_file(file, ec) || !is_strictly_inside(file, notes)) return not_found;
  return Response::bytes(read_file(file), mime_type(file.filename().string()));
}

std::string sanitize_upload_name(const std::string& proposed) {
  std::string name;
  for (std::size_t i = 0; i < proposed.size(); ++i) {
    char c = proposed[i];
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                c == '_' || c == '-';
    // Each rejected character becomes one hyphen. Example: "é photo.png" gives "--photo.png".
    name += keep ? c : '-';
    // A multi-byte character is one character: skip its continuation bytes.
    while (i + 1 < proposed.size() && (static_cast<unsigned char>(proposed[i + 1]) & 0xC0) == 0x80 &&
           (static_cast<unsigned char>(c) & 0x80))
      ++i;
  }
  // An empty result becomes img.png, and a name with no dot gets .png, so "photo" becomes
  // "photo.png".
  if (name.empty()) name = "img.png";
  if (name.find('.') == std::string::npos) name += ".png";
  return name;
}

namespace {

// Publishes the written temporary file under `name`, or `<stem>-1<ext>`,
// `<stem>-2<ext>`, ... whichever is free first; link() refuses a taken
// name atomically, so two uploads never share a file.
std::string publish_free_name(const fs::path& dir, const std::string& name, const fs::path& tmp) {
  fs::path base(name);
  std::string stem = base.stem().string();
  std::string ext = base.extension().string();
  if (stem.empty()) {  // a name such as ".png" is all extension
    stem = name;
    ext.clear();
  }
  for (unsigned n = 0;; ++n) {
    std::string candidate = n == 0 ? name : stem + "-" + std::to_string(n) + ext;
    // link fails with EEXIST when the name is taken, and the loop then tries the next number.
    // Example: with photo.png taken, the upload becomes photo-1.png.
    if (::link(tmp.c_str(), (dir / candidate).c_str()) == 0) return candidate;
    // Any failure other than a taken name ends the loop with an exception.
    if (errno != EEXIST) throw std::system_error(errno, std::generic_category(), "cannot store upload");
  }
}

}  // namespace

Response post_asset(const Request& request) {
  std::string slug = request.query("slug");
  std::string file = request.query("file");
  auto note = note_path(slug, file);
  if (!note) return Response::error("not found", 404);

  json body = request.json_body();
  std::string data;
  if (body.contains("data") && !body["data"].is_null()) data = body["data"].get<std::string>();
  // A data URL such as data:image/png;base64,<data> keeps only what follows the first comma.
  if (data.rfind("data:", 0) == 0) {
    auto comma = data.find(',');
    if (comma != std::string::npos) data.erase(0, comma + 1);
  }
  auto bytes = base64_decode(data);
  if (!bytes) throw ValueError("upload data is not Base64");

  // The assets folder is named after the note file's stem, so note.md stores its uploads in
  // notes/assets/note.
  std::string stem = fs::path(file).stem().string();
  fs::path dir = BASE_DIR / slug / "notes" / "assets" / stem;
  fs::create_directories(dir);
  std::string proposed;
  if (body.contains("filename") && !body["filename"].is_null()) proposed = body["filename"].get<std::string>();
  std::string name = sanitize_upload_name(proposed);

  // The bytes go to a temporary file first, and only a link to that file is ever published.
  fs::path tmp = write_temp_beside(dir / name, *bytes);
  std::string final_name;
  try {
    final_name = publish_free_name(dir, name, tmp);
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
  ::unlink(tmp.c_str());
  std::string rel = "assets/" + stem + "/" + final_name;
  // Example: for file note.md and final name photo.png, markdown is ![](assets/note/photo.png) and
  // url is /assets?slug=<slug>&path=assets/note/photo.png.
  return Response::json_body(json{{"markdown", "![](" + rel + ")"}, {"url", "/assets?slug=" + slug + "&path=" + rel}});
}

}  // namespace marquill
