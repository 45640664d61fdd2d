/*
 * Turns note files into JSON for the editor and writes edited sections back. get_note parses the
 * file and, when the agenda gives a displayed time, replaces the front matter's time with it. It
 * answers every canonical section, filling any absent one with an empty string. put_note hands the
 * sections object to save_note_sections, which reports the new mtime and an optional Links body.
 * Both handlers resolve the file through note_path, and a refusal there becomes 404.
 */
#include "server/note_routes.hpp"

#include <stdexcept>

#include "agenda/event_times.hpp"
#include "platform/files.hpp"
#include "vault/files_payload.hpp"
#include "vault/note_format.hpp"
#include "vault/note_write.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

// The front matter as answered by GET /api/note: while the conference runs
// on a schedule offset, `time` shows the note's row at its displayed times
// (in place, or added last); the file keeps its own line.
json displayed_frontmatter(const std::string& slug, const std::string& file, const FrontMatter& stored) {
  // Works on a copy, so the stored front matter passed in is left unchanged.
  FrontMatter shown = stored;
  // When displayed_note_time gives no value, the stored time is kept as it is.
  if (const auto time = displayed_note_time(load_agenda(slug), file)) front_matter_set(shown, "time", *time);
  json out = json::object();
  for (const auto& [key, value] : shown) out[key] = value;
  return out;
}

}  // namespace

Response get_note(const Request& req) {
  const std::string slug = req.query("slug");
  auto path = note_path(slug, req.query("file"));
  if (!path) return Response::error("not found", 404);
  const std::string text = read_file(*path);
  const double mtime = file_mtime(*path);
  ParsedNote note = parse_note(text);

  json frontmatter = displayed_frontmatter(slug, req.query("file"), note.frontmatter);
  json sections = json::object();
  // Sections are written in CANON_SECTIONS order, and absent ones appear as empty strings, so the
  // client always receives the full set.
  for (std::string_view name : CANON_SECTIONS) {
    auto it = note.sections.find(std::string(name));
    sections[std::string(name)] = it == note.sections.end() ? std::string() : it->second;
  }
  return Response::json_body(
      json{{"frontmatter", frontmatter}, {"title", note.title}, {"sections", sections}, {"mtime", mtime}});
}

Response put_note(const Request& req) {
  auto path = note_path(req.query("slug"), req.query("file"));
  if (!path) return Response::error("not found", 404);
  const json body = req.json_body();
  // A non-object body throws instead of answering 400. The check runs before save_note_sections,
  // so nothing is written.
  if (!body.is_object()) throw std::invalid_argument("note body must be a JSON object");
  auto it = body.find("sections");
  // A missing sections key passes JSON null on to save_note_sections.
  NoteSave saved = save_note_sections(*path, it == body.end() ? json(nullptr) : *it);
  // links is null when the save produced no Links body.
  json links = saved.links ? json(*saved.links) : json(nullptr);
  return Response::json_body(json{{"ok", true}, {"mtime", saved.mtime}, {"links", links}});
}

Response get_files(const Request& req) {
  json payload = files_payload(req.query("slug"), req.query("file"));
  if (payload.is_null()) return Response::error("not found", 404);
  return Response::json_body(payload);
}

}  // namespace marquill
