/*
 * Builds the JSON the interface shows: one summary row per conference folder, and the full
 * programme of one conference. Both load the stored agenda, check its schedule offset and ask
 * ConferenceNotes whether each notable row's note holds real content. speaker_label turns speaker
 * ids into display text. text_value and value_or give absent or null stored fields their defaults.
 */
#include "vault/listings.hpp"

#include <sys/stat.h>

#include <optional>

#include "platform/files.hpp"
#include "server/process.hpp"

#include "agenda/agenda_manifest.hpp"
#include "agenda/event_times.hpp"
#include "vault/note_content.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

// A stored value shown as text: texts as they are, null as the empty text.
std::string text_value(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return {};
  // Other values are shown as compact JSON text, so 42 becomes "42".
  return dump_compact(value);
}

json value_or(const json& obj, const char* key, json fallback) {
  const auto it = obj.find(key);
  // A key that is present but null also takes the fallback, so {"room": null} yields "" just as a
  // missing key does.
  return it == obj.end() || it->is_null() ? std::move(fallback) : *it;
}

// Whether notes of one conference exist (inside the vault) and hold notes.
// The conference's notes folder is resolved once: a note that is a plain
// file in it needs no resolution of its own; a symbolic link goes through
// the full note_path check.
class ConferenceNotes {
 public:
  explicit ConferenceNotes(std::string slug) : slug_(std::move(slug)) {
    fs::path notes = resolve_path(BASE_DIR / slug_ / "notes");
    // If the resolved folder is not strictly inside BASE_DIR, notes_ stays empty and every row
    // goes through the full note_path check.
    if (is_strictly_inside(notes, BASE_DIR)) notes_ = std::move(notes);
  }

  bool row_has_notes(const json& row) const {
    const std::string file = note_file_for_row(row);
    // The fast path applies only to names NOTE_RE accepts. lstat does not follow a final symbolic
    // link: a plain file is read directly, a link falls through to note_path, and a missing entry
    // or a directory counts as no notes.
    if (notes_ && NOTE_RE.search(file)) {
      const fs::path path = *notes_ / file;
      struct stat st {};
      if (::lstat(path.c_str(), &st) != 0) return false;
      if (S_ISREG(st.st_mode)) return has_content(path);
      if (!S_ISLNK(st.st_mode)) return false;
    }
    // Reached when the folder was not confirmed, the name fails NOTE_RE, or the entry is a link.
    // An empty result from note_path means no notes.
    const auto path = note_path(slug_, file);
    return path && fs::is_regular_file(*path) && has_content(*path);
  }

 private:
  std::string slug_;
  std::optional<fs::path> notes_;
};

}  // namespace

std::string speaker_label(const std::string& speaker_id, const json& speakers) {
  const json& found = detail::field(speakers, speaker_id);
  // An unknown id or a non-object entry becomes an empty object, so the label falls back to the
  // id.
  const json speaker = found.is_object() ? found : json::object();
  // This checks that the key exists, so a "name" that is present but null gives "" rather than the
  // id.
  const std::string name = speaker.contains("name") ? text_value(speaker["name"]) : speaker_id;
  std::string role = text_value(detail::field(speaker, "role"));
  if (role.empty()) role = text_value(detail::field(speaker, "title"));
  const std::string company = text_value(detail::field(speaker, "company"));
  // Name "N", role "R", company "C" gives "N (R, C)". A company without any role is not shown.
  if (!role.empty() && !company.empty()) return name + " (" + role + ", " + company + ")";
  if (!role.empty()) return name + " (" + role + ")";
  return name;
}

json conferences_payload() {
  json list = json::array();
  for (const auto& dir : conf_dirs()) {
    const std::string slug = dir.filename().string();
    const json agenda = load_agenda(slug);
    // Agendas that load as empty are left out of the list.
    if (!json_truthy(agenda)) continue;
    // Called here only for its check; the offset is not part of a list entry.
    schedule_offset(agenda);  // an invalid stored offset fails the listing
    const json& conf = agenda.at("conference");
    const ConferenceNotes notes(slug);
    int sessions = 0;
    int with_notes = 0;
    for (const auto& row : agenda.at("events")) {
      // Only rows that notable() accepts count as sessions, and with_notes counts those among them
      // whose note has real content.
      if (!notable(row)) continue;
      ++sessions;
      if (notes.row_has_notes(row)) ++with_notes;
    }
    json entry = json::object();
    entry["slug"] = slug;
    // at() throws when the conference lacks a name or a date, and that fails the whole listing.
    entry["name"] = conf.at("name");
    entry["date"] = conf.at("date");
    entry["tagline"] = value_or(conf, "tagline", "");
    entry["venue"] = value_or(detail::field(conf, "venue"), "name", "");
    entry["sessions"] = sessions;
    entry["with_notes"] = with_notes;
    list.push_back(std::move(entry));
  }
  return list;
}

json conference_payload(const std::string& slug) {
  const json agenda = load_agenda(slug);
  if (!json_truthy(agenda)) return nullptr;
  const int offset = schedule_offset(agenda);
  const json& speakers = detail::field(agenda, "speakers");
  const ConferenceNotes notes(slug);

  json events = json::array();
  for (const auto& row : agenda.at("events")) {
    // effective_event supplies the displayed start and end; every other field comes from the
    // stored row.
    const json shown = effective_event(agenda, row);
    json entry = json::object();
    entry["id"] = row.at("id");
    entry["type"] = value_or(row, "type", nullptr);
    entry["title"] = row.at("title");
    entry["start"] = shown.at("start");
    entry["end"] = shown.at("end");
    entry["room"] = value_or(row, "room", "");
    entry["track"] = value_or(row, "track", "");
    entry["description"] = value_or(row, "description", "");
    entry["tags"] = value_or(row, "tags", json::array());
    json labels = json::array();
    for (const auto& sid : detail::as_list(detail::field(row, "speakers")))
      labels.push_back(speaker_label(text_value(sid), speakers));
    entry["speakers"] = std::move(labels);
    // Only notable rows carry "note" and "has_notes"; the other rows have neither key.
    if (notable(row)) {
      entry["note"] = note_file_for_row(row);
      entry["has_notes"] = notes.row_has_notes(row);
    }
    events.push_back(std::move(entry));
  }

  json payload = json::object();
  payload["conference"] = agenda.at("conference");
  payload["rooms"] = value_or(agenda, "rooms", json::array());
  payload["tracks"] = value_or(agenda, "tracks", json::array());
  payload["sources"] = value_or(agenda, "sources", json::array());
  payload["events"] = std::move(events);
  payload["chat"] = true;
  payload["schedule_offset_minutes"] = offset;
  payload["schedule_revision"] = value_or(agenda, "schedule_revision", 0);
  return payload;
}

}  // namespace marquill
