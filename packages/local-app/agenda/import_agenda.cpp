/*
 * Turns a conference manifest into Markdown: the folder's README.md and speakers.md, and one
 * seeded note per event. The manifest is a JSON object with conference, speakers, rooms, tracks,
 * events and sources. The anonymous-namespace helpers do the preparation: they flatten stored
 * values to single lines, cut dates and clocks out of the raw start and end text, resolve room,
 * track and speaker ids to display names, and group events into programme days. The three public
 * writers build whole strings from these helpers and hand each finished file to atomic_write. Only
 * write_note takes lock_path and refuses to replace a file that already exists; the other two
 * overwrite on every call.
 */
#include "agenda/import_agenda.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "agenda/agenda_manifest.hpp"
#include "agenda/event_times.hpp"
#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "vault/listings.hpp"
#include "vault/note_content.hpp"
#include "vault/note_format.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

using detail::as_list;
using detail::field;

// The en dash joins the two ends of a range (a clock range, or first and last day); the em dash
// sets a title apart from its place or its date.
constexpr const char* kEnDash = "\u2013";
constexpr const char* kEmDash = "\u2014";

// A stored value as one line of text: line breaks become blanks.
std::string one_line(const json& value) {
  // Values that are not strings go through detail::as_text first, so numbers and other types still
  // yield text before the line breaks are folded.
  std::string text = value.is_string() ? value.get<std::string>() : detail::as_text(value);
  std::string out;
  bool gap = false;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      gap = true;
      continue;
    }
    // A run of CR and LF characters becomes one blank, and only before the next real character, so
    // "\nA\r\n\nB\n" becomes "A B": the leading and trailing breaks add nothing.
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += c;
  }
  return trim(out);
}

// The HH:MM and YYYY-MM-DD parts of a raw extended ISO time.
std::string clock_of(const std::string& time) { return time.size() >= 16 ? time.substr(11, 5) : std::string(); }
// Both helpers slice by position and never check the content. For "YYYY-MM-DDT09:30:00", clock_of
// yields "09:30" (characters 11 to 15) and date_of yields the first ten characters. Text shorter
// than 16 or 10 characters yields an empty string.
std::string date_of(const std::string& time) { return time.size() >= 10 ? time.substr(0, 10) : std::string(); }

// "Tuesday 19 May 2026" for a YYYY-MM-DD text; the text itself otherwise.
std::string long_date(const std::string& date) {
  // Weekday names are indexed by c_encoding, which numbers Sunday as 0. Month names are indexed by
  // the month number minus one.
  static constexpr const char* kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
  static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};
  // parse_iso_time decides whether the text is readable, but the length check limits the long form
  // to bare ten-character dates. A full timestamp, or anything unparsable, is returned unchanged.
  const auto parsed = parse_iso_time(date);
  if (!parsed || date.size() != 10) return date;
  // Flooring the local time point to whole days drops any time of day, so the year, month and
  // weekday all come from the same calendar day.
  const auto day_point = std::chrono::floor<std::chrono::days>(parsed->local);
  const std::chrono::year_month_day ymd{day_point};
  const std::chrono::weekday wd{day_point};
  return std::string(kWeekdays[wd.c_encoding()]) + " " + std::to_string(static_cast<unsigned>(ymd.day())) + " " +
         kMonths[static_cast<unsigned>(ymd.month()) - 1] + " " + std::to_string(static_cast<int>(ymd.year()));
}

// "09:30–10:15", "09:30" or "" from an event's raw times.
std::string clock_range(const json& event) {
  // The four cases: start and end give "09:30–10:15", only a start gives "09:30", only an end
  // gives "until 10:15", and neither gives an empty string.
  const std::string start = clock_of(one_line(field(event, "start")));
  const std::string end = clock_of(one_line(field(event, "end")));
  if (start.empty()) return end.empty() ? std::string() : "until " + end;
  return end.empty() ? start : start + kEnDash + end;
}

// The display name of a room or track named by id or by name.
std::string row_name(const json& rows, const std::string& value) {
  // Only the id is matched, and the first matching row wins. A value that matches no id, such as a
  // name written out or an unknown id, is shown exactly as stored.
  for (const auto& row : as_list(rows))
    if (one_line(field(row, "id")) == value) return one_line(field(row, "name"));
  return value;
}

// Falls back to the raw id when the speaker is missing from the map or has an empty name.
std::string speaker_name(const std::string& id, const json& speakers) {
  const json& speaker = field(speakers, id);
  const std::string name = one_line(field(speaker, "name"));
  return name.empty() ? id : name;
}

// Ids keep the event's listed order, each flattened to one line; duplicates are kept.
std::vector<std::string> speaker_ids(const json& event) {
  std::vector<std::string> ids;
  for (const auto& sid : as_list(field(event, "speakers"))) ids.push_back(one_line(sid));
  return ids;
}

// An empty label gives the autolink "<url>"; otherwise a Markdown link "[label](url)". The url is
// used as stored without a check for emptiness.
std::string markdown_link(const json& link) {
  const std::string url = one_line(field(link, "url"));
  const std::string label = one_line(field(link, "label"));
  return label.empty() ? "<" + url + ">" : "[" + label + "](" + url + ")";
}

// Events grouped by the date of their raw start, days in date order and
// events by start time within a day; events without a readable start last.
std::vector<std::pair<std::string, std::vector<json>>> programme_days(const json& events) {
  // The map is keyed by the YYYY-MM-DD text, so iterating it visits days in date order. Events
  // whose start fails parse_datetime go to unscheduled instead.
  std::map<std::string, std::vector<json>> by_day;
  std::vector<json> unscheduled;
  for (const auto& ev : as_list(events)) {
    const std::string start = one_line(field(ev, "start"));
    // The day is the first ten characters of the raw start, with no time zone conversion.
    if (parse_datetime(start))
      by_day[date_of(start)].push_back(ev);
    else
      unscheduled.push_back(ev);
  }
  std::vector<std::pair<std::string, std::vector<json>>> days;
  for (auto& [date, list] : by_day) {
    // The sort compares zero-padded HH:MM text, which orders like clock time. stable_sort keeps
    // manifest order for events that start at the same minute.
    std::stable_sort(list.begin(), list.end(), [](const json& a, const json& b) {
      return clock_of(one_line(field(a, "start"))) < clock_of(one_line(field(b, "start")));
    });
    // The day's heading is its long date; its key is no longer needed after this.
    days.emplace_back(long_date(date), std::move(list));
  }
  // Unscheduled events, still in manifest order, form one last group after every dated day, and
  // only when there are any.
  if (!unscheduled.empty()) days.emplace_back("Not yet scheduled", std::move(unscheduled));
  return days;
}

// Non-empty parts are kept in the fixed order name, address, city, country and joined with ", ".
// If every part is empty, the result is an empty string and the Venue fact is left out.
std::string venue_line(const json& venue) {
  std::vector<std::string> parts;
  for (const char* key : {"name", "address", "city", "country"})
    if (std::string part = one_line(field(venue, key)); !part.empty()) parts.push_back(part);
  return join(parts, ", ");
}

// Collects the conference's own date plus the date of every event start that parse_datetime reads.
// The earliest and latest are then found by text comparison.
std::string dates_line(const json& manifest) {
  std::vector<std::string> dates;
  if (std::string date = one_line(field(field(manifest, "conference"), "date")); !date.empty())
    dates.push_back(date);
  for (const auto& ev : as_list(field(manifest, "events"))) {
    const std::string start = one_line(field(ev, "start"));
    if (parse_datetime(start)) dates.push_back(date_of(start));
  }
  if (dates.empty()) return {};
  // With event days ending in -19 and -21, the result is the long form of the first, " – ", then
  // the long form of the second. If every collected date is the same, one long date is returned.
  const auto [first, last] = std::minmax_element(dates.begin(), dates.end());
  if (*first == *last) return long_date(*first);
  return long_date(*first) + " " + kEnDash + " " + long_date(*last);
}

void append_rows(std::string& out, const char* heading, const json& rows) {
  // A missing, empty or non-list value adds neither the heading nor any rows.
  if (as_list(rows).empty()) return;
  out += std::string("\n## ") + heading + "\n\n";
  for (const auto& row : rows) out += "- " + one_line(field(row, "name")) + "\n";
}

}  // namespace

// The file is built in a fixed order: title, description, fact list, Rooms, Tracks, Programme,
// Sources, Notes. It is then written in one atomic replacement.
void write_readme(const fs::path& conference_dir, const json& manifest) {
  const json& conf = field(manifest, "conference");
  const json& speakers = field(manifest, "speakers");
  std::string out = "# " + one_line(field(conf, "name")) + "\n";

  // The description goes through as_text rather than one_line, so its own line breaks and
  // paragraphs survive.
  if (const std::string description = detail::as_text(field(conf, "description")); !description.empty())
    out += "\n" + description + "\n";

  std::vector<std::string> facts;
  // Each fact is added only when its text is non-empty. When all five are empty, the list and its
  // leading blank line are left out.
  if (std::string v = dates_line(manifest); !v.empty()) facts.push_back("**Dates:** " + v);
  if (std::string v = one_line(field(conf, "timezone")); !v.empty()) facts.push_back("**Time zone:** " + v);
  if (std::string v = venue_line(field(conf, "venue")); !v.empty()) facts.push_back("**Venue:** " + v);
  if (std::string v = one_line(field(conf, "organiser")); !v.empty()) facts.push_back("**Organiser:** " + v);
  if (std::string v = one_line(field(conf, "url")); !v.empty()) facts.push_back("**Website:** <" + v + ">");
  if (!facts.empty()) {
    out += "\n";
    for (const auto& fact : facts) out += "- " + fact + "\n";
  }

  append_rows(out, "Rooms", field(manifest, "rooms"));
  append_rows(out, "Tracks", field(manifest, "tracks"));

  out += "\n## Programme\n";
  // Each event becomes one list item. For example: "- 09:30–10:15 **Title** (workshop) — Main
  // Hall, Data track". Its speakers follow on a second line. A type of "talk" is treated as the
  // default and not shown.
  for (const auto& [day, events] : programme_days(field(manifest, "events"))) {
    out += "\n### " + day + "\n\n";
    for (const auto& ev : events) {
      std::string line = "- ";
      if (std::string when = clock_range(ev); !when.empty()) line += when + " ";
      line += "**" + one_line(field(ev, "title")) + "**";
      if (std::string type = one_line(field(ev, "type")); !type.empty() && type != "talk") line += " (" + type + ")";
      std::vector<std::string> where;
      if (std::string room = one_line(field(ev, "room")); !room.empty())
        where.push_back(row_name(field(manifest, "rooms"), room));
      if (std::string track = one_line(field(ev, "track")); !track.empty())
        where.push_back(row_name(field(manifest, "tracks"), track) + " track");
      if (!where.empty()) line += " " + std::string(kEmDash) + " " + join(where, ", ");
      std::vector<std::string> people;
      // Each label from speaker_label is wrapped in json and passed through one_line, so a label
      // with line breaks stays on one line.
      for (const auto& sid : speaker_ids(ev)) people.push_back(one_line(json(speaker_label(sid, speakers))));
      // Two trailing spaces before the newline make a Markdown hard break. The two-space indent
      // keeps the speakers line inside the same list item.
      if (!people.empty()) line += "  \n  " + join(people, "; ");
      out += line + "\n";
    }
  }

  // The heading depends on as_list being non-empty; the loop below then walks the stored value
  // directly.
  if (!as_list(field(manifest, "sources")).empty()) {
    out += "\n## Sources\n\n";
    for (const auto& source : field(manifest, "sources")) {
      const std::string url = one_line(field(source, "url"));
      const std::string label = one_line(field(source, "label"));
      // The line shows the label alone when the url is empty, "<url>" when the label is empty, and
      // otherwise a Markdown link. A source with neither shows only its retrieval suffix, if it
      // has one.
      std::string line = url.empty() ? label : label.empty() ? "<" + url + ">" : "[" + label + "](" + url + ")";
      if (std::string when = one_line(field(source, "retrieved_at")); !when.empty())
        line += " (retrieved " + when + ")";
      out += "- " + line + "\n";
    }
  }

  // Fixed text: the note naming it describes is produced by note_file_for_row in write_note, not
  // here.
  out += "\n## Notes\n\nEach session has its own note in `notes/`, named after its start time and id "
         "(for example `0930-opening-keynote.md`); files for a session go in `notes/assets/<note name>/`.\n";
  // The whole README is replaced on every call, so any hand edits to it are lost.
  atomic_write(conference_dir / "README.md", out);
}

void write_speakers(const fs::path& conference_dir, const json& manifest) {
  const json& speakers = field(manifest, "speakers");
  std::string out = "# Speakers " + std::string(kEmDash) + " " + one_line(field(field(manifest, "conference"), "name")) + "\n";
  // A missing, non-object or empty speakers value still produces a file with a placeholder
  // sentence, so speakers.md exists after every call.
  if (!speakers.is_object() || speakers.empty()) {
    out += "\nNo speakers are listed in the agenda yet.\n";
    atomic_write(conference_dir / "speakers.md", out);
    return;
  }
  for (const auto& [sid, speaker] : speakers.items()) {
    out += "\n## " + speaker_name(sid, speakers) + "\n";
    std::vector<std::string> position;
    std::string role = one_line(field(speaker, "role"));
    // "role" is preferred; "title" is used only when role is empty. Company, if present, follows
    // after a comma.
    if (role.empty()) role = one_line(field(speaker, "title"));
    if (!role.empty()) position.push_back(role);
    if (std::string company = one_line(field(speaker, "company")); !company.empty()) position.push_back(company);
    if (!position.empty()) out += "\n" + join(position, ", ") + "\n";
    // The bio is kept as multi-line text via as_text, unlike the one-line fields around it.
    if (std::string bio = detail::as_text(field(speaker, "bio")); !bio.empty()) out += "\n" + bio + "\n";

    std::vector<std::string> links;
    if (std::string url = one_line(field(speaker, "url")); !url.empty()) links.push_back("Website: <" + url + ">");
    // Each social entry becomes "network: handle", using the key as written. Handles that flatten
    // to empty are skipped, and a non-object social value adds nothing.
    if (const json& social = field(speaker, "social"); social.is_object())
      for (const auto& [network, handle] : social.items())
        if (std::string value = one_line(handle); !value.empty()) links.push_back(network + ": " + value);

    std::vector<std::string> sessions;
    // Every event is scanned for every speaker, so the work grows with speakers times events. An
    // event is matched when its flattened speaker ids contain this speaker's key.
    for (const auto& ev : as_list(field(manifest, "events"))) {
      const auto ids = speaker_ids(ev);
      if (std::find(ids.begin(), ids.end(), sid) == ids.end()) continue;
      const std::string start = one_line(field(ev, "start"));
      std::string when = date_of(start);
      if (std::string clock = clock_range(ev); !clock.empty()) when += " " + clock;
      // A session reads "YYYY-MM-DD 09:30–10:15 — Title". With no usable date or clock, the dash
      // is dropped and only the title remains.
      sessions.push_back((when.empty() ? std::string() : when + " " + kEmDash + " ") + one_line(field(ev, "title")));
    }

    // Links come before sessions. Either block is omitted when it is empty, so a speaker may have
    // only a heading.
    if (!links.empty()) {
      out += "\n";
      for (const auto& link : links) out += "- " + link + "\n";
    }
    if (!sessions.empty()) {
      out += "\nSessions:\n\n";
      for (const auto& session : sessions) out += "- " + session + "\n";
    }
  }
  atomic_write(conference_dir / "speakers.md", out);
}

// Names and locks the note path, returns false if anything already sits there, and otherwise
// writes front matter plus seeded sections in one atomic write.
bool write_note(const fs::path& notes_dir, const json& event, const json& manifest) {
  // note_file_for_row derives the name from the event. A name that fails NOTE_RE throws
  // ValueError, citing the event's id, before any lock or file access.
  const std::string name = note_file_for_row(event);
  if (!NOTE_RE.search(name)) throw ValueError("cannot name a note for event " + one_line(field(event, "id")));
  const fs::path path = notes_dir / name;
  // The lock is held until the function returns. Two concurrent calls for the same event therefore
  // cannot both pass the existence check and both write.
  const auto lock = lock_path(path);
  // symlink_status makes even a dangling symlink count as existing. Such a path is left alone and
  // never followed or overwritten.
  if (fs::exists(fs::symlink_status(path))) return false;

  const json& conf = field(manifest, "conference");
  const json& speakers = field(manifest, "speakers");
  FrontMatter fm;
  const std::string title = one_line(field(event, "title"));
  fm.emplace_back("title", title);
  // note_time_text combines the raw start and end with the conference time zone; this file does
  // not interpret the times itself.
  fm.emplace_back("time", note_time_text(one_line(field(event, "start")), one_line(field(event, "end")),
                                         one_line(field(conf, "timezone"))));
  // The type entry is always written, even when empty, unlike room, track and speakers, which
  // appear only when set.
  fm.emplace_back("type", one_line(field(event, "type")));
  if (std::string room = one_line(field(event, "room")); !room.empty())
    fm.emplace_back("room", row_name(field(manifest, "rooms"), room));
  if (std::string track = one_line(field(event, "track")); !track.empty())
    fm.emplace_back("track", row_name(field(manifest, "tracks"), track));
  std::vector<std::string> names;
  // Speakers are listed by display name, joined with ", ", in the event's order. An id with no
  // known speaker shows as the id.
  for (const auto& sid : speaker_ids(event)) names.push_back(speaker_name(sid, speakers));
  if (!names.empty()) fm.emplace_back("speakers", join(names, ", "));

  Sections sections;
  // Summary opens with the first seed marker in italics. Any description follows after an empty
  // line, quoted line by line.
  std::string summary = "_" + std::string(SEED_MARKERS[0]) + "._";
  if (const std::string description = detail::as_text(field(event, "description")); !description.empty()) {
    summary += "\n";
    for (const std::string& line : split(description, '\n')) {
      const std::string text = trim_right(line);
      // Trailing blanks are trimmed. Empty lines become a bare ">" so a multi-paragraph
      // description stays one continuous blockquote.
      summary += "\n" + (text.empty() ? std::string(">") : "> " + text);
    }
  }
  sections["Summary"] = summary;
  sections["Research"] = "_" + std::string(SEED_MARKERS[1]) + "._";
  sections["AI notes"] = "_" + std::string(SEED_MARKERS[2]) + "_";
  sections["Actions"] = "_" + std::string(SEED_MARKERS[3]) + "._";
  std::string links;
  for (const auto& link : as_list(field(event, "links"))) links += "- " + markdown_link(link) + "\n";
  // The Links section is created only when the event has at least one link.
  if (!links.empty()) sections["Links"] = links;

  // build_note assembles front matter, title and sections into the note text; the file appears
  // only through this single atomic write.
  atomic_write(path, build_note(fm, title, sections));
  return true;
}

}  // namespace marquill
