/*
 * Builds the status line from the agenda's events. Each event with a truthy start and end is
 * projected through effective_event and sorted by its displayed start text. The earliest start
 * instant and the latest end instant decide between pre- and post-conference. Within that span,
 * the events running at `now` are gathered. Side events are dropped unless only they are running,
 * and the rest are listed latest start first, followed by detail::next_line's look ahead.
 * Comparisons use UTC instants, while the clock texts shown are slices of the displayed ISO texts.
 */
#include "agenda/conf_status.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "agenda/event_times.hpp"

namespace marquill {

namespace {

// Event types that give way to anything else live at the same moment.
constexpr std::array<std::string_view, 3> SIDE_TYPES = {"break", "networking", "logistics"};

// A field as text: empty for absent or null, the JSON form for non-text values.
std::string text_of(const json& event, const char* key) {
  auto it = event.find(key);
  if (it == event.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Characters 12 to 16 of an ISO time: its HH:MM.
std::string clock_of(const std::string& iso) { return iso.size() > 11 ? iso.substr(11, 5) : std::string(); }

bool is_side_event(const json& event) {
  auto it = event.find("type");
  if (it == event.end() || !it->is_string()) return false;
  return std::find(SIDE_TYPES.begin(), SIDE_TYPES.end(), it->get_ref<const std::string&>()) != SIDE_TYPES.end();
}

// The instant a time field names, or nullopt when it does not parse.
std::optional<SysMicros> instant(const json& event, const char* key) {
  // A missing or unreadable time gives nullopt; the event stays in the list but can never be live,
  // first, last or next.
  auto it = event.find(key);
  if (it == event.end()) return std::nullopt;
  auto t = parse_iso(*it);
  if (!t) return std::nullopt;
  return t->utc();
}

// One projected event, with its start text kept for sorting and slicing and its parsed UTC
// instants, each of which may be absent.
struct Timed {
  json event;  // displayed (projected) copy
  std::string start_text;
  std::optional<SysMicros> start, end;
};

}  // namespace

std::string human(std::chrono::microseconds span) {
  // Integer division truncates, so 59 minutes 59 seconds gives "59m", and 130 minutes gives h=2,
  // r=10, "2h 10m".
  const long long m = std::chrono::abs(span).count() / 60'000'000;
  if (m < 60) return std::to_string(m) + "m";
  const long long h = m / 60, r = m % 60;
  return r ? std::to_string(h) + "h " + std::to_string(r) + "m" : std::to_string(h) + "h";
}

namespace detail {

std::string next_line(const std::vector<json>& events, const std::vector<std::optional<SysMicros>>& starts,
                      SysMicros now) {
  // The lists are in displayed start order, so the first start after `now` is the next session;
  // events without a parsed start are skipped.
  for (std::size_t i = 0; i < events.size() && i < starts.size(); ++i) {
    if (!starts[i] || *starts[i] <= now) continue;
    const std::string title = text_of(events[i], "title");
    // The cast truncates, so a start 90 seconds away reads "in 1m" and one under a minute away
    // reads "in 0m".
    const auto mins = std::chrono::duration_cast<std::chrono::minutes>(*starts[i] - now).count();
    if (mins < 60) return "Next: '" + title + "' in " + std::to_string(mins) + "m.";
    return "Next: '" + title + "' at " + clock_of(text_of(events[i], "start")) + ".";
  }
  return "No more sessions today.";
}

}  // namespace detail

std::string conf_status(const json& data, const std::optional<IsoTime>& now_given) {
  // `now` becomes a UTC instant so it compares directly with event instants, whatever their
  // offsets.
  const SysMicros now = (now_given ? *now_given : marquill::now()).utc();

  std::vector<Timed> timed;
  if (data.is_object()) {
    auto events = data.find("events");
    if (events != data.end() && events->is_array()) {
      for (const json& raw : *events) {
        if (!raw.is_object()) continue;
        // The raw start and end are tested before projection; events with a missing, null or empty
        // time never enter the status.
        if (!json_truthy(raw.value("start", json())) || !json_truthy(raw.value("end", json()))) continue;
        Timed t;
        // A bad stored offset or an unreadable time throws a ValueError from the projection, which
        // propagates out of conf_status.
        t.event = effective_event(data, raw);
        t.start_text = text_of(t.event, "start");
        t.start = instant(t.event, "start");
        t.end = instant(t.event, "end");
        timed.push_back(std::move(t));
      }
    }
  }
  if (timed.empty()) return "No scheduled events.";
  // stable_sort keeps agenda order among equal start texts.
  std::stable_sort(timed.begin(), timed.end(),
                   [](const Timed& a, const Timed& b) { return a.start_text < b.start_text; });

  std::optional<SysMicros> first, last;
  for (const Timed& t : timed) {
    if (t.start && (!first || *t.start < *first)) first = t.start;
    if (t.end && (!last || *t.end > *last)) last = t.end;
  }

  if (first && now < *first) {
    // The wording names the first event in text order, while the countdown uses the earliest start
    // instant.
    const json& opening = timed.front().event;
    return "Pre-conference \u2014 starts in " + human(*first - now) + " (" + clock_of(timed.front().start_text) +
           ", " + text_of(opening, "title") + ").";
  }
  // An end equal to `now` already counts as over.
  if (last && now >= *last) return "Post-conference \u2014 ended " + human(now - *last) + " ago.";

  std::vector<const Timed*> live;
  for (const Timed& t : timed)
    if (t.start && t.end && *t.start <= now && now < *t.end) live.push_back(&t);
  std::vector<const Timed*> counted;
  for (const Timed* t : live)
    if (!is_side_event(t->event)) counted.push_back(t);
  // When only side events run, for example just a break, they are shown as LIVE instead of
  // reporting the conference as between sessions.
  if (counted.empty()) counted = live;
  // Latest start first; equal starts keep their order.
  std::stable_sort(counted.begin(), counted.end(),
                   [](const Timed* a, const Timed* b) { return a->start_text > b->start_text; });

  std::vector<json> events;
  std::vector<std::optional<SysMicros>> starts;
  for (const Timed& t : timed) {
    events.push_back(t.event);
    starts.push_back(t.start);
  }
  const std::string next = detail::next_line(events, starts, now);
  // `counted` is empty here only when nothing at all is running.
  if (counted.empty()) return "Between sessions \u2014 " + next;

  std::string out = "LIVE: ";
  for (std::size_t i = 0; i < counted.size(); ++i) {
    if (i) out += "; ";
    out += "'" + text_of(counted[i]->event, "title") + "' (until " + clock_of(text_of(counted[i]->event, "end")) + ")";
  }
  return out + ". " + next;
}

}  // namespace marquill
