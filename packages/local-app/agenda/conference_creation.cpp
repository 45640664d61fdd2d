/*
 * Turns an agenda object into a conference folder, or a preview of one. create_conference runs
 * validate_manifest and throws before touching the disk when it finds errors. It then derives the
 * slug, checks the folder and writes agenda.json, README.md, speakers.md, the notes and their drop
 * folders. conference_preview runs the same validation, writes nothing and adds a count of notable
 * events. parse_agenda_payload unwraps a request body into the object that both of them take.
 */
#include "agenda/conference_creation.hpp"

#include <filesystem>

#include "agenda/agenda_manifest.hpp"
#include "agenda/import_agenda.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "server/process.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

// Text is used as it is, and any other value as compact JSON, so a numeric title prints as its
// number.
std::string text_of(const json& value) { return value.is_string() ? value.get<std::string>() : dump_compact(value); }

// The conference folder for a slug, refused unless it is a conference name
// and resolves to a place inside the vault.
fs::path conference_dir(const std::string& slug) {
  // Both checks run before create_directories, so a refused slug leaves nothing behind on disk.
  if (!CONF_RE.search(slug)) throw ValueError("cannot create a conference folder named " + slug);
  const fs::path dir = BASE_DIR / slug;
  // The resolved form is checked so that a link at the slug's place cannot send the writes outside
  // the vault.
  if (!is_strictly_inside(resolve_path(dir), BASE_DIR))
    throw ValueError("the conference folder " + slug + " leads outside the vault");
  return dir;
}

}  // namespace

std::string drop_folder_notice(const std::string& title) {
  return "Drop folder for: " + title +
         "\n\n"
         "Put images, screenshots, PDFs, or notes for this talk here.\n"
         "The notes app's Files tab lists everything in this folder.\n"
         "Images pasted/dropped in the app also land here.\n";
}

std::string create_conference(const json& agenda_obj) {
  const json result = validate_manifest(agenda_obj);
  if (!result["ok"].get<bool>()) throw ValueError(join(result["errors"].get<std::vector<std::string>>(), "; "));
  const json& manifest = result["manifest"];

  const std::string slug = conference_slug(manifest);
  const fs::path dir = conference_dir(slug);
  const fs::path notes = dir / "notes";
  // One call creates the folder, notes and notes/assets, and it leaves any that already exist
  // untouched.
  fs::create_directories(notes / "assets");

  // agenda.json is always replaced with the normalized manifest, while existing notes are kept.
  atomic_write(dir / "agenda.json", dump_pretty(manifest));
  write_readme(dir, manifest);
  write_speakers(dir, manifest);

  int created = 0;
  int preserved = 0;
  for (const auto& event : manifest["events"]) {
    if (!notable(event)) continue;
    // write_note reports whether it created the note; a false result means one was already there,
    // and it is counted as preserved.
    if (write_note(notes, event, manifest))
      ++created;
    else
      ++preserved;
    // The note file's name minus its last three characters, so a name ending in ".md" gives the
    // drop folder's name.
    const std::string stem = note_file_for_row(event).substr(0, note_file_for_row(event).size() - 3);
    const fs::path drop = notes / "assets" / stem;
    fs::create_directories(drop);
    const fs::path notice = drop / "README.txt";
    // The lock covers both the existence check and the write, and symlink_status also sees a
    // dangling link, so an existing or edited notice is never overwritten.
    const auto lock = lock_path(notice);
    if (!fs::exists(fs::symlink_status(notice))) atomic_write(notice, drop_folder_notice(text_of(event["title"])));
  }

  return "Imported '" + text_of(manifest["conference"]["name"]) + "' -> " + slug + "/ (" + std::to_string(created) +
         " session notes, " + std::to_string(preserved) + " preserved).";
}

json conference_preview(const json& agenda_obj) {
  json result = validate_manifest(agenda_obj);
  json summary = result["summary"];
  const json& manifest = result["manifest"];
  // notable_count is added only when validation produced a non-empty manifest.
  if (!manifest.empty()) {
    int notable_count = 0;
    for (const auto& event : detail::as_list(detail::field(manifest, "events")))
      if (notable(event)) ++notable_count;
    summary["notable_count"] = notable_count;
  }
  json preview = json::object();
  preview["ok"] = result["ok"];
  preview["schema_version"] = SCHEMA_VERSION;
  preview["manifest"] = manifest;
  preview["errors"] = result["errors"];
  preview["warnings"] = result["warnings"];
  preview["summary"] = std::move(summary);
  return preview;
}

json parse_agenda_payload(const json& body) {
  json candidate = body;
  if (body.is_object()) {
    // contains tests only that the key is present, so {"agenda": null} selects null and then
    // fails, even when a manifest is also given.
    if (body.contains("agenda"))
      candidate = body["agenda"];
    else if (body.contains("manifest"))
      candidate = body["manifest"];
  }
  if (candidate.is_string()) {
    try {
      return parse_json(candidate.get<std::string>());
    } catch (const json::parse_error& e) {
      // A syntax error becomes a ValueError carrying the parser's description.
      throw ValueError(json_error_reason(e));
    }
  }
  if (candidate.is_object()) return candidate;
  throw ValueError("agenda must be a JSON object");
}

}  // namespace marquill
