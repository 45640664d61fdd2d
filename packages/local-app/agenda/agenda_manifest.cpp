/*
 * Turns a loosely typed agenda manifest into a fixed shape and checks it. normalize_manifest
 * rebuilds each top-level part through its own normalizer. These normalizers rest on field, which
 * yields null for any missing key, and on as_text, which turns present values into trimmed text.
 * validate_manifest normalizes first and then checks only the normalized copy, returning ok, that
 * manifest, errors, warnings and a summary.
 */
#include "agenda/agenda_manifest.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/quoted_text.hpp"
#include "platform/text.hpp"
#include "platform/unicode.hpp"

namespace marquill {

namespace detail {

namespace {

// The untrimmed text form of a value that is not missing.
std::string text_form(const json& value) {
  // Strings are returned raw; anything else becomes its compact JSON text.
  if (value.is_string()) return value.get<std::string>();
  return dump_compact(value);
}

}  // namespace

// Values that json_truthy rejects give empty text. Others are trimmed, so "  Hall A " gives "Hall
// A" and 42 gives "42".
std::string as_text(const json& value) {
  if (!json_truthy(value)) return {};
  return trim_unicode(text_form(value));
}

// Returns a shared static null for non-objects and missing keys, so lookups chain without checks,
// as in field(field(m, "conference"), "name").
const json& field(const json& obj, std::string_view key) {
  static const json null_value;
  if (!obj.is_object()) return null_value;
  const auto it = obj.find(key);
  return it == obj.end() ? null_value : *it;
}

// Any non-array becomes an empty array, so loops over the result run zero times.
json as_list(const json& value) { return value.is_array() ? value : json::array(); }

// A string becomes {url}. An object needs a non-empty url and takes its label from label, else
// from title. Any other item is dropped.
json normalize_links(const json& value) {
  json out = json::array();
  for (const auto& item : as_list(value)) {
    if (item.is_string()) {
      std::string url = trim_unicode(item.get<std::string>());
      if (!url.empty()) out.push_back(json{{"url", url}});
    } else if (item.is_object()) {
      std::string url = as_text(field(item, "url"));
      if (url.empty()) continue;
      const std::string label = as_text(json_truthy(field(item, "label")) ? field(item, "label") : field(item, "title"));
      json link = json::object();
      link["url"] = url;
      if (!label.empty()) link["label"] = label;
      out.push_back(std::move(link));
    }
  }
  return out;
}

// Counts distinct ids among timed events that have neither room nor track and overlap another such
// event. Overlap uses strict inequalities, so an event ending at 10:00 and one starting at 10:00
// do not overlap. With A 09:00-10:00, B 09:30-10:30 and C 10:30-11:00, A and B are marked and the
// count is 2. Events sharing an id count once, and the pairwise loop is quadratic in such events.
int parallel_without_room(const json& events) {
  struct Slot {
    std::string id;
    SysMicros start;
    SysMicros end;
  };
  std::vector<Slot> slots;
  for (const auto& ev : as_list(events)) {
    if (!as_text(field(ev, "room")).empty() || !as_text(field(ev, "track")).empty()) continue;
    const auto start = parse_datetime(as_text(field(ev, "start")));
    const auto end = parse_datetime(as_text(field(ev, "end")));
    // Events with unparsable times, or with an end not after the start, are left out of the count.
    if (!start || !end || end->utc() <= start->utc()) continue;
    slots.push_back({as_text(field(ev, "id")), start->utc(), end->utc()});
  }
  std::set<std::string> marked;
  for (std::size_t i = 0; i < slots.size(); ++i)
    for (std::size_t j = i + 1; j < slots.size(); ++j)
      if (slots[i].start < slots[j].end && slots[j].start < slots[i].end) {
        marked.insert(slots[i].id);
        marked.insert(slots[j].id);
      }
  return static_cast<int>(marked.size());
}

}  // namespace detail

using detail::as_list;
using detail::as_text;
using detail::field;

namespace {

// "X, else Y": X unless it is missing.
const json& or_else(const json& x, const json& y) { return json_truthy(x) ? x : y; }

bool is_lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ^\d{4}-\d{2}-\d{2}$ with ASCII digits.
bool matches_date(std::string_view s) {
  // Checks shape only, so 2026-13-99 passes.
  if (s.size() != 10) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == 4 || i == 7) {
      if (s[i] != '-') return false;
    } else if (!is_digit(s[i])) {
      return false;
    }
  }
  return true;
}

// ^[a-z0-9][a-z0-9_-]*$
bool matches_id(std::string_view s) {
  // ASCII only, so any uppercase letter fails.
  if (s.empty() || !is_lower_alnum(s.front())) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return is_lower_alnum(c) || c == '_' || c == '-'; });
}

// Whether the raw start carries HH:MM at characters 12-16, where note file
// names take their time from.
bool start_has_clock(std::string_view s) {
  // The date fills characters 0-9, so 11-15 are the HH:MM after the separator; the separator
  // itself is not checked.
  return s.size() >= 16 && is_digit(s[11]) && is_digit(s[12]) && s[13] == ':' && is_digit(s[14]) &&
         is_digit(s[15]);
}

bool is_event_type(std::string_view type) {
  return std::find(EVENT_TYPES.begin(), EVENT_TYPES.end(), type) != EVENT_TYPES.end();
}

// The text of a string value, else the empty text (for values read back
// from a normalized manifest, where present values are texts).
std::string string_or_empty(const json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// Each row takes its name from name, else id, and its id from id, else the slugified name, so
// {"name": "Main Hall"} gives id main-hall. Rows without a name or id, or repeating an id already
// kept, are dropped, so the first one wins.
json normalize_rows(const json& value) {
  json rows = json::array();
  std::set<std::string> seen;
  for (const auto& item : as_list(value)) {
    if (!item.is_object()) continue;
    const std::string label = as_text(or_else(field(item, "name"), field(item, "id")));
    const json& id_value = field(item, "id");
    const std::string id = json_truthy(id_value) ? as_text(id_value) : slugify(label);
    if (label.empty() || id.empty() || !seen.insert(id).second) continue;
    json row = json::object();
    row["id"] = id;
    row["name"] = label;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The id comes from the item's id, else its key, else the slugified name, and the name falls back
// to the key. A later speaker with the same id replaces the earlier record. social is kept only
// when it is an object.
json normalize_speakers(const json& value) {
  json speakers = json::object();
  if (!value.is_object()) return speakers;
  for (const auto& [key, item] : value.items()) {
    if (!item.is_object()) continue;
    const json key_value(key);
    const std::string name = as_text(or_else(field(item, "name"), key_value));
    std::string id;
    if (json_truthy(field(item, "id")))
      id = as_text(field(item, "id"));
    else if (json_truthy(key_value))
      id = as_text(key_value);
    else
      id = slugify(name);
    if (id.empty()) continue;
    json record = json::object();
    record["name"] = name;
    record["role"] = as_text(or_else(field(item, "role"), field(item, "title")));
    record["company"] = as_text(field(item, "company"));
    record["bio"] = as_text(field(item, "bio"));
    record["url"] = as_text(field(item, "url"));
    const json& social = field(item, "social");
    record["social"] = social.is_object() ? social : json::object();
    speakers[id] = std::move(record);
  }
  return speakers;
}

// Items that turn into empty text are dropped.
json text_list(const json& value) {
  json out = json::array();
  for (const auto& item : as_list(value)) {
    std::string text = as_text(item);
    if (!text.empty()) out.push_back(std::move(text));
  }
  return out;
}

json normalize_events(const json& value) {
  json events = json::array();
  std::set<std::string> used;
  for (const auto& item : as_list(value)) {
    if (!item.is_object()) continue;
    const std::string title = as_text(field(item, "title"));
    const json& id_value = field(item, "id");
    // A missing id comes from the slugified title. A repeated id gets the first free numeric
    // suffix, so three events titled Keynote become keynote, keynote-2 and keynote-3. Empty ids
    // are neither suffixed nor recorded.
    std::string id = json_truthy(id_value) ? as_text(id_value) : slugify(title);
    if (!id.empty() && used.count(id)) {
      int n = 2;
      while (used.count(id + "-" + std::to_string(n))) ++n;
      id += "-" + std::to_string(n);
    }
    if (!id.empty()) used.insert(id);

    const json& type_value = field(item, "type");
    // The type defaults to talk when missing, is lowercased, and becomes other when EVENT_TYPES
    // does not list it.
    std::string type = json_truthy(type_value) ? unicode_lower(as_text(type_value)) : std::string("talk");
    if (!is_event_type(type)) type = "other";

    json ev = json::object();
    ev["id"] = id;
    ev["type"] = type;
    ev["title"] = title;
    for (const char* key : {"description", "start", "end", "room", "track"}) ev[key] = as_text(field(item, key));
    ev["speakers"] = text_list(field(item, "speakers"));
    ev["tags"] = text_list(field(item, "tags"));
    ev["links"] = detail::normalize_links(field(item, "links"));
    events.push_back(std::move(ev));
  }
  return events;
}

// Appends {id: v, name: v} for every event value that names no row yet.
void add_implicit_rows(json& rows, const json& events, const char* key) {
  // Both the ids and the names of existing rows count as known, so an event naming a room by
  // either adds nothing. Each new value is added once, in event order.
  std::set<std::string> known;
  for (const auto& row : rows) {
    known.insert(string_or_empty(field(row, "id")));
    known.insert(string_or_empty(field(row, "name")));
  }
  for (const auto& ev : events) {
    const std::string value = string_or_empty(field(ev, key));
    if (value.empty() || !known.insert(value).second) continue;
    json row = json::object();
    row["id"] = value;
    row["name"] = value;
    rows.push_back(std::move(row));
  }
}

// Works like normalize_links, except that an object may keep a label without a url, and
// retrieved_at is carried over when present.
json normalize_sources(const json& value) {
  json sources = json::array();
  for (const auto& item : as_list(value)) {
    if (item.is_string()) {
      std::string url = trim_unicode(item.get<std::string>());
      if (!url.empty()) sources.push_back(json{{"url", url}});
    } else if (item.is_object()) {
      const std::string url = as_text(field(item, "url"));
      const std::string label = as_text(or_else(field(item, "label"), field(item, "title")));
      const std::string retrieved = as_text(field(item, "retrieved_at"));
      if (url.empty() && label.empty()) continue;
      json source = json::object();
      if (!url.empty()) source["url"] = url;
      if (!label.empty()) source["label"] = label;
      if (!retrieved.empty()) source["retrieved_at"] = retrieved;
      sources.push_back(std::move(source));
    }
  }
  return sources;
}

json normalize_conference(const json& value) {
  // Starts from a copy of the input, so any keys not rewritten here pass through unchanged.
  json conf = value.is_object() ? value : json::object();
  const std::string name = as_text(field(conf, "name"));
  if (!name.empty()) conf["name"] = name;
  const std::string date = as_text(field(conf, "date"));
  if (!date.empty()) conf["date"] = date;

  // A given id keeps its text (only edge hyphens go); one that strips to
  // nothing is derived like an absent one, so normalizing stays idempotent.
  std::string id;
  if (const json& given = field(conf, "id"); json_truthy(given))
    id = strip_chars(given.is_string() ? given.get<std::string>() : dump_compact(given), "-");
  // For example, name "Bench Conf" and date "2026-05-19" give slugify("Bench Conf-2026"), which is
  // "bench-conf-2026".
  if (id.empty()) id = strip_chars(slugify(name + "-" + utf8_prefix(date, 4)), "-");
  conf["id"] = id;

  conf["timezone"] = as_text(field(conf, "timezone"));
  conf["url"] = as_text(field(conf, "url"));

  // The description falls back to tagline when description is missing.
  std::string description = as_text(or_else(field(conf, "description"), field(conf, "tagline")));
  if (description.empty() && conf.contains("tagline")) description = as_text(conf["tagline"]);
  conf["description"] = description;

  const json& venue_in = field(conf, "venue");
  json venue = json::object();
  // The venue always has all four keys, each empty when absent.
  for (const char* key : {"name", "address", "city", "country"})
    venue[key] = venue_in.is_object() ? as_text(field(venue_in, key)) : std::string();
  conf["venue"] = std::move(venue);
  return conf;
}

// Builds the error text for an unparsable start or end, quoting the value that was given.
std::string needs_iso(const std::string& label, const char* which, const std::string& got) {
  return label + " needs ISO " + which + " (got " + quote_text(got) +
         "; want full ISO 8601 with timezone, e.g. 2026-05-19T09:30:00+01:00)";
}

}  // namespace

// An event is notable when both its id and its start are accepted by json_truthy.
bool notable(const json& event) { return json_truthy(field(event, "id")) && json_truthy(field(event, "start")); }

// Lowercases, keeps ASCII a-z and 0-9, and turns each run of other bytes between kept characters
// into one hyphen, never leading or trailing. "  Café Talk!" gives "caf-talk" because é is not
// ASCII.
std::string slugify(std::string_view text) {
  const std::string lowered = unicode_lower(text);
  std::string out;
  bool gap = false;
  for (const char c : lowered) {
    if (is_lower_alnum(c)) {
      if (gap && !out.empty()) out += '-';
      gap = false;
      out += c;
    } else {
      gap = true;
    }
  }
  return out;
}

// Every 'Z' is replaced by +00:00 before parsing, so "2026-05-19T09:30:00Z" reads as UTC; empty
// text gives no time.
std::optional<IsoTime> parse_datetime(std::string_view value) {
  if (value.empty()) return std::nullopt;
  std::string text;
  for (const char c : value) {
    if (c == 'Z')
      text += "+00:00";
    else
      text += c;
  }
  return parse_iso_time(text);
}

// Joins the date text, a hyphen and the slugified name: "2026-05-19" and "Bench Conf 3" give
// "2026-05-19-bench-conf-3". When there is no conference object with a name key, the word
// conference is used instead.
std::string conference_slug(const json& manifest) {
  const json& conf = field(manifest, "conference");
  const json& date = field(conf, "date");
  const json& name = field(conf, "name");
  const std::string date_text = date.is_string() ? date.get<std::string>() : as_text(date);
  const std::string name_text =
      conf.is_object() && conf.contains("name") ? (name.is_string() ? name.get<std::string>() : as_text(name))
                                                : std::string("conference");
  return date_text + "-" + slugify(name_text);
}

json normalize_manifest(const json& obj) {
  json m = obj.is_object() ? obj : json::object();
  // Only a missing or falsy schema_version is defaulted; any other value is kept for
  // validate_manifest to judge.
  if (!json_truthy(field(m, "schema_version"))) m["schema_version"] = SCHEMA_VERSION;
  m["conference"] = normalize_conference(field(m, "conference"));
  m["rooms"] = normalize_rows(field(m, "rooms"));
  m["tracks"] = normalize_rows(field(m, "tracks"));
  m["speakers"] = normalize_speakers(field(m, "speakers"));
  m["events"] = normalize_events(field(m, "events"));
  // Runs after the events are normalized, so implicit rooms and tracks come from trimmed event
  // text.
  add_implicit_rows(m["rooms"], m["events"], "room");
  add_implicit_rows(m["tracks"], m["events"], "track");
  m["sources"] = normalize_sources(field(m, "sources"));
  return m;
}

json validate_manifest(const json& obj, bool require_schema_version) {
  json result = json::object();
  // A non-object returns at once with one error and an empty manifest and summary.
  if (!obj.is_object()) {
    result["ok"] = false;
    result["manifest"] = json::object();
    result["errors"] = json::array({"manifest must be a JSON object"});
    result["warnings"] = json::array();
    result["summary"] = json::object();
    return result;
  }

  const json m = normalize_manifest(obj);
  json errors = json::array();
  json warnings = json::array();

  const json& version = field(m, "schema_version");
  const bool current = version.is_string() && version.get<std::string>() == SCHEMA_VERSION;
  // Normalizing fills a missing version with the current one, so only a present, different version
  // can error or warn. Outside strict mode, "1.0" is accepted silently.
  if (require_schema_version) {
    if (!current) errors.push_back("schema_version must be marquill.agenda.v1");
  } else if (!current && !(version.is_string() && version.get<std::string>() == "1.0")) {
    const std::string shown = version.is_string() ? quote_text(version.get<std::string>()) : dump_compact(version);
    warnings.push_back("unknown schema_version " + shown + "; importing as marquill.agenda.v1");
  }

  const json& conf = field(m, "conference");
  const json& name = field(conf, "name");
  const json& date = field(conf, "date");
  if (!json_truthy(name)) {
    errors.push_back("conference.name is required");
  } else if (slugify(string_or_empty(name)).empty()) {
    // The folder name is the date and the slugified name; without one ASCII
    // letter or digit the folder would not be recognised as a conference.
    errors.push_back("conference.name must contain a letter or digit (a-z, 0-9) to name the conference folder");
  }
  if (!json_truthy(date))
    errors.push_back("conference.date is required");
  else if (!matches_date(string_or_empty(date)))
    errors.push_back("conference.date must be YYYY-MM-DD");
  if (string_or_empty(field(conf, "timezone")).empty())
    warnings.push_back("conference.timezone is recommended for correct live status");
  if (const std::string cid = string_or_empty(field(conf, "id")); !cid.empty() && !matches_id(cid))
    warnings.push_back("conference.id should be a lowercase slug");

  const json& speakers = field(m, "speakers");
  for (const auto& [sid, record] : speakers.items()) {
    if (!matches_id(sid)) warnings.push_back("speaker id " + quote_text(sid) + " should be a lowercase slug");
    if (string_or_empty(field(record, "name")).empty()) errors.push_back("speaker " + quote_text(sid) + " needs name");
  }

  const json& events = field(m, "events");
  // Normalizing always makes events an array, so this error fires only when the list is empty.
  if (!events.is_array() || events.empty()) errors.push_back("events must contain at least one item");
  std::size_t index = 0;
  for (const auto& ev : events) {
    const std::string id = string_or_empty(field(ev, "id"));
    const std::string label = id.empty() ? "event[" + std::to_string(index) + "]" : id;
    ++index;
    // Only the first id problem is reported, checked in this order: missing, not a slug, then
    // containing an underscore.
    if (id.empty())
      errors.push_back(label + " needs id");
    else if (!matches_id(id))
      errors.push_back("event " + quote_text(id) + " id must be a lowercase slug");
    else if (id.find('_') != std::string::npos)
      // Note file names allow no underscore; such a note could never be opened.
      errors.push_back("event " + quote_text(id) + " id must not contain '_' (note file names allow a-z, 0-9 and -)");
    if (string_or_empty(field(ev, "title")).empty()) errors.push_back(label + " needs title");

    const std::string start_text = string_or_empty(field(ev, "start"));
    const std::string end_text = string_or_empty(field(ev, "end"));
    const auto start = parse_datetime(start_text);
    const auto end = parse_datetime(end_text);
    // A start that parses but lacks HH:MM at characters 11-15 still records an error.
    if (!start)
      errors.push_back(needs_iso(label, "start", start_text));
    else if (!start_has_clock(start_text))
      errors.push_back(label + " start needs a time of day (got " + quote_text(start_text) +
                       "; the note file is named after its HH:MM)");
    if (!end) errors.push_back(needs_iso(label, "end", end_text));
    // Times are compared in UTC: a start of 09:30+00:00 and an end of 10:00+01:00 (09:00 UTC)
    // record an error.
    if (start && end && end->utc() <= start->utc()) errors.push_back(label + " end must be after start");

    for (const auto& sid : as_list(field(ev, "speakers"))) {
      const std::string ref = string_or_empty(sid);
      // A reference missing from speakers only adds a warning.
      if (!speakers.contains(ref)) warnings.push_back(label + " references unknown speaker " + quote_text(ref));
    }
  }

  if (const int n = detail::parallel_without_room(events); n != 0)
    warnings.push_back(std::to_string(n) +
                       " events overlap other events but have no room or track; set each event's `room` "
                       "(listed in top-level `rooms`) so parallel sessions show side by side, instead of "
                       "tagging the title");

  const std::string name_text = string_or_empty(name);
  const std::string date_text = string_or_empty(date);
  json summary = json::object();
  summary["schema_version"] = SCHEMA_VERSION;
  // The slug is filled in only when both the name text and the date text are non-empty.
  summary["slug"] = !name_text.empty() && !date_text.empty() ? conference_slug(m) : std::string();
  summary["name"] = name_text;
  summary["date"] = date_text;
  summary["event_count"] = events.size();
  summary["speaker_count"] = speakers.size();
  summary["room_count"] = field(m, "rooms").size();
  summary["track_count"] = field(m, "tracks").size();

  // ok is true exactly when no error was recorded; warnings do not affect it.
  result["ok"] = errors.empty();
  result["manifest"] = m;
  result["errors"] = std::move(errors);
  result["warnings"] = std::move(warnings);
  result["summary"] = std::move(summary);
  return result;
}

}  // namespace marquill
