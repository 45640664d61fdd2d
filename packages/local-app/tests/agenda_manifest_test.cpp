/*
 * Unit tests for the agenda manifest functions: slug making, date-time parsing, normalisation and
 * validation. Most tests are tables run in a loop, and each case's name or input is streamed into
 * its failure message. Validation cases start from base_manifest and apply a JSON merge patch, so
 * each case changes only what it tests. Expected messages are compared as whole lists, so their
 * order and exact text are part of what is tested.
 */
#include <gtest/gtest.h>

#include "agenda/agenda_manifest.hpp"

using namespace marquill;

namespace {

json J(const char* text) { return parse_json(text); }

// Turns a JSON array of strings into a vector so that EXPECT_EQ prints both lists on a mismatch.
// It throws if an element is not a string.
std::vector<std::string> texts(const json& list) { return list.get<std::vector<std::string>>(); }

// Builds the full ISO error text. got arrives already quoted by the caller; for example, ("k",
// "start", "'9:30'") gives "k needs ISO start (got '9:30'; want ...)".
std::string iso_error(const std::string& label, const std::string& which, const std::string& got) {
  return label + " needs ISO " + which + " (got " + got +
         "; want full ISO 8601 with timezone, e.g. 2026-05-19T09:30:00+01:00)";
}

// Begins with a space because the number of overlapping events is prefixed to it, as in "2"
// followed by this text.
const char* kOverlapWarning =
    " events overlap other events but have no room or track; set each event's `room` (listed in top-level "
    "`rooms`) so parallel sessions show side by side, instead of tagging the title";

// A manifest that validates with no error and no warning.
json base_manifest() {
  // Meets every check exercised below: a name and a date, a timezone, and one event. That event
  // has a slug id, ISO start and end with offsets, an end after its start, and a speaker that is
  // defined.
  return J(R"({
    "conference": {"name": "Build Day", "date": "2026-05-19", "timezone": "Europe/Lisbon"},
    "speakers": {"ada": {"name": "Ada"}},
    "events": [{"id": "keynote", "title": "Keynote", "start": "2026-05-19T09:30:00+01:00",
                "end": "2026-05-19T10:00:00+01:00", "speakers": ["ada"]}]
  })");
}

// The room is always written, so the default "" stands for an event with no room.
json timed(const char* id, const char* start, const char* end, const char* room = "") {
  return json{{"id", id}, {"title", id}, {"start", start}, {"end", end}, {"room", room}};
}

}  // namespace

// Input is lowercased first; every run of characters outside a-z and 0-9 then becomes one hyphen,
// and edge hyphens are dropped. The non-ASCII cases show that a character whose lowercase form is
// ASCII survives, while input with no ASCII letter or digit gives "".
TEST(Slugify, LowercasesThenCollapsesEverythingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"Opening Keynote!", "opening-keynote"},
      {"Caf\xc3\xa9 Day 2", "caf-day-2"},
      {"  --A  B--  ", "a-b"},
      {"\xe6\x97\xa5\xe6\x9c\xac", ""},       // no ASCII letter or digit
      {"\xc4\xb0stanbul", "i-stanbul"},       // U+0130 lowers to i + combining dot
      {"\xe2\x84\xaa" "elvin", "kelvin"},     // U+212A KELVIN SIGN lowers to k
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(slugify(in), want) << in;
}

// A date alone and a time with Z both parse. The last check shows that offsets are applied:
// 10:00+01:00 and 09:00Z are the same instant.
TEST(ParseDatetime, ReplacesEveryZAndNeedsTheIsoForm) {
  EXPECT_TRUE(parse_datetime("2026-05-19"));
  EXPECT_TRUE(parse_datetime("2026-05-19T09:30Z"));
  EXPECT_FALSE(parse_datetime(""));
  EXPECT_FALSE(parse_datetime("19 May 2026"));
  EXPECT_EQ(parse_datetime("2026-05-19T10:00:00+01:00")->utc(), parse_datetime("2026-05-19T09:00:00Z")->utc());
}

TEST(NormalizeManifest, FieldRules) {
  struct Case {
    const char* name;
    const char* input;
    const char* pointer;
    const char* expected;
  };
  // Only the pointer's target is compared. In the rows case, the first {"id": "b"} wins and keeps
  // name "b", while bare strings and {} leave no row. Speakers differ: a later entry with the same
  // id wins. In the implicit rooms case, "Room 1" matches r1's name and "r1" matches its id, so
  // only "Main stage" adds a row, and only once.
  const Case cases[] = {
      {"derived conference id", R"({"conference": {"name": "Build Day", "date": "2026-05-19"}})",
       "/conference/id", R"("build-day-2026")"},
      {"given id loses only edge hyphens", R"({"conference": {"id": "--My Id--"}})", "/conference/id",
       R"("My Id")"},
      {"blank name stays as given", R"({"conference": {"name": "   "}})", "/conference/name", R"("   ")"},
      {"numbers become text", R"({"conference": {"name": 2026, "date": "2026-05-19"}})", "/conference/name",
       R"("2026")"},
      {"unicode blanks are trimmed", "{\"events\": [{\"title\": \"\\u00a0Hi\\u3000\"}]}", "/events/0/title",
       R"("Hi")"},
      {"blank description gives way to tagline",
       R"({"conference": {"description": "   ", "tagline": "Ship it"}})", "/conference/description",
       R"("Ship it")"},
      {"venue keeps four keys", R"({"conference": {"venue": {"name": "Hall", "extra": 1, "city": " X "}}})",
       "/conference/venue", R"({"name": "Hall", "address": "", "city": "X", "country": ""})"},
      {"non-map venue", R"({"conference": {"venue": "Hall"}})", "/conference/venue",
       R"({"name": "", "address": "", "city": "", "country": ""})"},
      {"type trimmed and lowered", R"({"events": [{"title": "x", "type": "Keynote "}]})", "/events/0/type",
       R"("keynote")"},
      {"unknown type", R"({"events": [{"title": "x", "type": "meetup"}]})", "/events/0/type", R"("other")"},
      {"missing type", R"({"events": [{"title": "x"}]})", "/events/0/type", R"("talk")"},
      {"lists drop empties and coerce", R"({"events": [{"title": "x", "tags": ["a", "", " ", 7, null]}]})",
       "/events/0/tags", R"(["a", "7"])"},
      {"non-list speakers", R"({"events": [{"title": "x", "speakers": "ada"}]})", "/events/0/speakers", "[]"},
      {"links", R"({"events": [{"title": "x", "links": [" https://a ", {"url": "https://b", "title": "B"},
         {"url": "https://c", "label": "  "}, {"label": "no url"}, 5, ""]}]})",
       "/events/0/links", R"([{"url": "https://a"}, {"url": "https://b", "label": "B"}, {"url": "https://c"}])"},
      {"speaker from title and key", R"({"speakers": {"ada": {"title": "CTO"}}})", "/speakers",
       R"({"ada": {"name": "ada", "role": "CTO", "company": "", "bio": "", "url": "", "social": {}}})"},
      {"speaker stored under its id, later wins",
       R"({"speakers": {"k1": {"id": "ada", "name": "A1"}, "x": "drop", "k2": {"id": "ada", "name": "A2",
          "social": {"x": "@a"}}}})",
       "/speakers",
       R"({"ada": {"name": "A2", "role": "", "company": "", "bio": "", "url": "", "social": {"x": "@a"}}})"},
      {"rows: name else id, id else slug, dedupe",
       R"({"rooms": ["Main stage", {"name": "Main Hall"}, {"id": "b"}, {"id": "b", "name": "B2"}, {}]})",
       "/rooms", R"([{"id": "main-hall", "name": "Main Hall"}, {"id": "b", "name": "b"}])"},
      {"implicit rooms from events",
       R"({"rooms": ["Main stage", {"id": "r1", "name": "Room 1"}],
           "events": [{"title": "a", "room": "Main stage"}, {"title": "b", "room": "Room 1"},
                      {"title": "c", "room": "r1"}, {"title": "d", "room": "Main stage"}]})",
       "/rooms", R"([{"id": "r1", "name": "Room 1"}, {"id": "Main stage", "name": "Main stage"}])"},
      {"implicit tracks", R"({"events": [{"title": "a", "track": "AI"}]})", "/tracks",
       R"([{"id": "AI", "name": "AI"}])"},
      {"sources keep only non-empty keys",
       R"({"sources": [" https://s ", {"title": "Site", "retrieved_at": "2026-01-01"}, {"retrieved_at": "x"},
          {"url": "https://u", "label": "L"}, 3]})",
       "/sources",
       R"([{"url": "https://s"}, {"label": "Site", "retrieved_at": "2026-01-01"}, {"url": "https://u", "label": "L"}])"},
      {"schema version kept", R"({"schema_version": "1.0"})", "/schema_version", R"("1.0")"},
      {"schema version filled", R"({"schema_version": ""})", "/schema_version", R"("marquill.agenda.v1")"},
  };
  for (const auto& c : cases) {
    const json out = normalize_manifest(J(c.input));
    // at() throws when the pointer finds nothing, so a missing key fails the case loudly. Both
    // sides are dumped compactly, so key order counts.
    EXPECT_EQ(dump_compact(out.at(json::json_pointer(c.pointer))), dump_compact(J(c.expected))) << c.name;
  }
}

// A missing id comes from the title's slug, and a repeat gets -2. The explicit second "a" becomes
// a-2, which makes the explicit a-2 collide and become a-2-2. Titles that slug to "" keep an empty
// id with no suffix. The non-map entry is dropped, leaving 7 ids for 8 entries.
TEST(NormalizeManifest, EventIdsGetFreeSuffixes) {
  const json out = normalize_manifest(J(R"({"events": [
      {"title": "Coffee"}, {"title": "Coffee"}, {"id": "a"}, {"id": "a"}, {"id": "a-2"},
      {"title": "!!!"}, {"title": "!!!"}, "not a map"]})"));
  std::vector<std::string> ids;
  for (const auto& ev : out["events"]) ids.push_back(ev["id"]);
  EXPECT_EQ(ids, (std::vector<std::string>{"coffee", "coffee-2", "a", "a-2", "a-2-2", "", ""}));
}

// The top level and conference keep their input keys in place, unknown ones such as organiser
// included, and append the missing keys after them. An event is rebuilt in its own fixed key
// order, so end moves after start and the unknown key x is lost.
TEST(NormalizeManifest, KeyOrderKeepsInputPositionsAndAppendsInFixedOrder) {
  const json in = J(R"({"schedule_offset_minutes": 15, "events": [{"end": "E", "title": "T", "x": 1}],
      "conference": {"venue": {}, "organiser": "Org", "date": "2026-05-19", "name": "N"}})");
  const json before = in;
  const json out = normalize_manifest(in);
  EXPECT_EQ(in, before);  // the input is never modified
  EXPECT_EQ(dump_compact(out),
            R"({"schedule_offset_minutes": 15, "events": [{"id": "t", "type": "talk", "title": "T", )"
            R"("description": "", "start": "", "end": "E", "room": "", "track": "", "speakers": [], "tags": [], )"
            R"("links": []}], "conference": {"venue": {"name": "", "address": "", "city": "", "country": ""}, )"
            R"("organiser": "Org", "date": "2026-05-19", "name": "N", "id": "n-2026", "timezone": "", "url": "", )"
            R"("description": ""}, "schema_version": "marquill.agenda.v1", "rooms": [], "tracks": [], )"
            R"("speakers": {}, "sources": []})");
}

// The inputs reach the fallback branches: a non-object top level, numbers where text is expected,
// colliding ids, and an object where a list is expected. A second pass must change nothing.
TEST(NormalizeManifest, NormalizingTwiceEqualsOnce) {
  const char* inputs[] = {
      "{}",
      "[1, 2]",
      R"({"conference": {"id": "---", "name": " X ", "date": 20260519, "tagline": " t "},
          "rooms": ["A", {"name": "B"}, {"id": "c", "name": ""}],
          "speakers": {" k ": {"name": 5}, "k": {"role": 1}, "t": {"id": "u", "title": "CTO"}},
          "events": [{"title": "a", "room": "Z", "track": "B", "type": "PANEL"}, {"title": "a", "id": "a"},
                     {"id": "a-2", "links": ["u", {"url": "v", "title": "w"}]}, {}, {}],
          "sources": ["s", {"title": "t"}], "extra": [null]})",
      R"({"schema_version": 0, "conference": null, "speakers": [], "events": {"a": 1}})",
  };
  for (const char* text : inputs) {
    const json once = normalize_manifest(J(text));
    EXPECT_EQ(dump_compact(normalize_manifest(once)), dump_compact(once)) << text;
  }
}

TEST(ValidateManifest, MessagesInCheckOrder) {
  struct Case {
    const char* name;
    json patch;  // JSON merge patch applied to base_manifest()
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
  };
  // "no calendar check" shows that only the date's pattern is checked. The "mixed offsets" case
  // has start 10:00+01:00, which is 09:00Z, and end 09:30Z, so the end comes 30 minutes later and
  // passes. In "end equals start", 09:00Z and 10:00+01:00 are the same instant, so it fails.
  // Values that contain a single quote are shown in double quotes. "empty event" shows that all
  // four errors are collected rather than stopping at the first. Back-to-back events do not
  // overlap, distinct rooms silence the warning, and the count is of events, not pairs.
  const Case cases[] = {
      {"valid base", json::object(), {}, {}},
      {"missing name", J(R"({"conference": {"name": null}})"), {"conference.name is required"}, {}},
      {"name without ascii", J(R"({"conference": {"name": "\u65e5\u672c"}})"),
       {"conference.name must contain a letter or digit (a-z, 0-9) to name the conference folder"}, {}},
      {"blank name", J(R"({"conference": {"name": "   "}})"),
       {"conference.name must contain a letter or digit (a-z, 0-9) to name the conference folder"}, {}},
      {"missing date", J(R"({"conference": {"date": null}})"), {"conference.date is required"}, {}},
      {"bad date", J(R"({"conference": {"date": "2026/05/19"}})"), {"conference.date must be YYYY-MM-DD"}, {}},
      {"no calendar check", J(R"({"conference": {"date": "2026-02-30"}})"), {}, {}},
      {"no timezone, bad id", J(R"({"conference": {"timezone": null, "id": "Build Day"}})"), {},
       {"conference.timezone is recommended for correct live status", "conference.id should be a lowercase slug"}},
      {"schema 1.0 accepted", J(R"({"schema_version": "1.0"})"), {}, {}},
      {"unknown schema text", J(R"({"schema_version": "v2"})"), {},
       {"unknown schema_version 'v2'; importing as marquill.agenda.v1"}},
      {"unknown schema number", J(R"({"schema_version": 2})"), {},
       {"unknown schema_version 2; importing as marquill.agenda.v1"}},
      {"speaker key and name", J(R"({"speakers": {"Ada X": {"name": "Ada"}, "": {"id": "nameless"}}})"),
       {"speaker 'nameless' needs name"}, {"speaker id 'Ada X' should be a lowercase slug"}},
      {"no events", J(R"({"events": []})"), {"events must contain at least one item"}, {}},
      {"empty event", J(R"({"events": [{"start": "9:30"}]})"),
       {"event[0] needs id", "event[0] needs title", iso_error("event[0]", "start", "'9:30'"),
        iso_error("event[0]", "end", "''")},
       {}},
      {"bad event id", J(R"({"events": [{"id": "Key Note", "title": "K", "start": "2026-05-19T09:30",
                                        "end": "2026-05-19T10:00"}]})"),
       {"event 'Key Note' id must be a lowercase slug"}, {}},
      {"underscore id", J(R"({"events": [{"id": "my_talk", "title": "K", "start": "2026-05-19T09:30",
                                         "end": "2026-05-19T10:00"}]})"),
       {"event 'my_talk' id must not contain '_' (note file names allow a-z, 0-9 and -)"}, {}},
      {"date as start", J(R"({"events": [{"id": "k", "title": "K", "start": "19 May 2026",
                                         "end": "2026-05-19T10:00"}]})"),
       {iso_error("k", "start", "'19 May 2026'")}, {}},
      {"date-only start", J(R"({"events": [{"id": "k", "title": "K", "start": "2026-05-19",
                                           "end": "2026-05-19T10:00"}]})"),
       {"k start needs a time of day (got '2026-05-19'; the note file is named after its HH:MM)"}, {}},
      {"quoted start", J(R"({"events": [{"id": "k", "title": "K", "start": "it's", "end": "2026-05-19T10:00"}]})"),
       {iso_error("k", "start", "\"it's\"")}, {}},
      {"mixed offsets", J(R"({"events": [{"id": "k", "title": "K", "start": "2026-05-19T10:00:00+01:00",
                                         "end": "2026-05-19T09:30:00Z"}]})"),
       {}, {}},
      {"end equals start", J(R"({"events": [{"id": "k", "title": "K", "start": "2026-05-19T09:00:00Z",
                                            "end": "2026-05-19T10:00:00+01:00"}]})"),
       {"k end must be after start"}, {}},
      {"unknown speakers", J(R"({"events": [{"id": "k", "title": "K", "start": "2026-05-19T09:00",
                                            "end": "2026-05-19T10:00", "speakers": ["ghost", "ada", "x'y"]}]})"),
       {}, {"k references unknown speaker 'ghost'", "k references unknown speaker \"x'y\""}},
      {"two parallel without room",
       json{{"events", {timed("a", "2026-05-19T09:00", "2026-05-19T10:00"),
                        timed("b", "2026-05-19T09:30", "2026-05-19T10:30")}}},
       {}, {"2" + std::string(kOverlapWarning)}},
      {"three overlapping pairwise",
       json{{"events", {timed("a", "2026-05-19T09:00", "2026-05-19T10:00"),
                        timed("b", "2026-05-19T09:00", "2026-05-19T10:00"),
                        timed("c", "2026-05-19T08:30Z", "2026-05-19T10:30+01:00")}}},
       {}, {"3" + std::string(kOverlapWarning)}},
      {"back to back",
       json{{"events", {timed("a", "2026-05-19T09:00", "2026-05-19T10:00"),
                        timed("b", "2026-05-19T10:00", "2026-05-19T11:00")}}},
       {}, {}},
      {"parallel in rooms",
       json{{"events", {timed("a", "2026-05-19T09:00", "2026-05-19T10:00", "A"),
                        timed("b", "2026-05-19T09:00", "2026-05-19T10:00", "B")}}},
       {}, {}},
  };
  for (const auto& c : cases) {
    json input = base_manifest();
    // In a merge patch, null deletes a key, which is how the "missing" cases remove a field. An
    // array replaces the base one whole, so "events" patches replace the base event.
    input.merge_patch(c.patch);
    const json result = validate_manifest(input);
    EXPECT_EQ(texts(result["errors"]), c.errors) << c.name;
    EXPECT_EQ(texts(result["warnings"]), c.warnings) << c.name;
    // ok is true exactly when errors is empty; cases with warnings only still expect true.
    EXPECT_EQ(result["ok"], c.errors.empty()) << c.name;
  }
}

// With true as the second argument, the accepted "1.0" becomes an error, while the manifest in the
// result still shows the version as given.
TEST(ValidateManifest, StrictSchemaOptionRefusesOldVersion) {
  json input = base_manifest();
  input["schema_version"] = "1.0";
  const json strict = validate_manifest(input, true);
  EXPECT_EQ(texts(strict["errors"]), std::vector<std::string>{"schema_version must be marquill.agenda.v1"});
  EXPECT_EQ(strict["manifest"]["schema_version"], "1.0");
  EXPECT_TRUE(validate_manifest(input)["ok"]);
}

// Any non-object gives this fixed result, including an array that holds an object.
TEST(ValidateManifest, NonObjectInputGivesTheFixedResult) {
  for (const char* text : {"[]", "[{\"conference\": {}}]", "\"text\"", "null", "3"}) {
    EXPECT_EQ(dump_compact(validate_manifest(J(text))),
              R"({"ok": false, "manifest": {}, "errors": ["manifest must be a JSON object"], "warnings": [], )"
              R"("summary": {}})")
        << text;
  }
}

// The summary is filled even when validation fails. The slug joins the date as given with the
// name's slug, so "2026/05/19" appears in it. room_count 2 counts Main plus the implicit Side, and
// track_count 1 counts the implicit T.
TEST(ValidateManifest, SummaryCountsImplicitRowsAndShowsSlugDespiteErrors) {
  const json result = validate_manifest(J(R"({
      "conference": {"name": "Build Day", "date": "2026/05/19"},
      "rooms": [{"name": "Main"}], "speakers": {"a": {"name": "A"}, "b": {"name": "B"}},
      "events": [{"title": "x", "room": "Side", "track": "T"}, {"title": "y", "room": "Main"}]})"));
  EXPECT_FALSE(result["ok"]);
  EXPECT_EQ(dump_compact(result["summary"]),
            R"({"schema_version": "marquill.agenda.v1", "slug": "2026/05/19-build-day", "name": "Build Day", )"
            R"("date": "2026/05/19", "event_count": 2, "speaker_count": 2, "room_count": 2, "track_count": 1})");
  // Without a name the slug is empty, even when a date is present.
  EXPECT_EQ(validate_manifest(J(R"({"conference": {"date": "2026-05-19"}})"))["summary"]["slug"], "");
}

TEST(Notable, NeedsIdAndStart) {
  // Type "break" does not stop an event with an id and a start from being notable.
  EXPECT_TRUE(notable(J(R"({"id": "a", "start": "2026-05-19T09:00", "type": "break"})")));
  EXPECT_FALSE(notable(J(R"({"id": "", "start": "2026-05-19T09:00"})")));
  EXPECT_FALSE(notable(J(R"({"id": "a"})")));
}
