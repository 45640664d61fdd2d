/*
 * Serves the UI's files from STATIC_DIR. The request path is split into non-empty segments, each
 * segment is appended under STATIC_DIR, and the content type comes from the file's extension.
 */
#include "server/static_files.hpp"

#include <map>
#include <system_error>

#include "platform/files.hpp"
#include "platform/text.hpp"
#include "server/process.hpp"

namespace marquill {

std::string mime_type(const std::string& file_name) {
  static const std::map<std::string, std::string> MIME = {
      {".html", "text/html"},  {".js", "text/javascript"}, {".css", "text/css"},
      {".png", "image/png"},   {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},   {".webp", "image/webp"},    {".svg", "image/svg+xml"},
      {".json", "application/json"},
  };
  // extension() is the last dot suffix, so "app.min.js" gives ".js", while "README" gives "" and
  // so maps to octet-stream.
  std::string ext = fs::path(file_name).extension().string();
  auto it = MIME.find(ext);
  return it == MIME.end() ? "application/octet-stream" : it->second;
}

Response serve_static(const Request& request) {
  const Response not_found = Response::text("not found", 404);
  std::vector<std::string> segments;
  // "/" and paths made only of slashes, such as "//", end with no segments and serve index.html.
  if (request.path != "/") {
    for (auto& seg : split(request.path, '/'))
      if (!seg.empty()) segments.push_back(seg);
  }
  fs::path file = STATIC_DIR;
  for (const auto& seg : segments) {
    // Empty segments were dropped above, so front() always has a character. A ".." segment answers
    // 404 instead of being appended.
    if (seg == ".." || seg.front() == '\0') return not_found;
    file /= seg;
  }
  // Only the root maps to index.html; a subfolder path gets no index.
  if (segments.empty()) file /= "index.html";
  std::error_code ec;
  // Directories and missing files both answer 404.
  if (!fs::is_regular_file(file, ec)) return not_found;
  return Response::bytes(read_file(file), mime_type(file.filename().string()));
}

Response favicon(const Request&) { return Response::no_content(); }

}  // namespace marquill
