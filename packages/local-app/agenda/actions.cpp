/*
 * Builds a conference's action roll-up as JSON from its agenda and note files. It first files
 * debrief actions into the inbox, ignoring any exception. It then reads the inbox and, in agenda
 * order, each notable event's note, turning each source with at least one parsed action into an
 * entry. The top-level open and total are the sums over those entries.
 */
#include "agenda/actions.hpp"

#include <exception>
#include <system_error>
#include <vector>

#include "agenda/agenda_manifest.hpp"
#include "agenda/debrief_sync.hpp"
#include "agenda/inbox.hpp"
#include "platform/files.hpp"
#include "vault/actions.hpp"
#include "vault/note_format.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

// Missing and null values give empty text; other non-strings give their JSON text, so 42 gives
// "42".
std::string text_of(const json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// {note, title, time, open, total, items}
json entry(const std::string& note, const std::string& title, const std::string& time,
           const std::vector<ActionItem>& items) {
  json list = json::array();
  // open counts the items not marked done; total counts all items.
  int open = 0;
  for (const ActionItem& item : items) {
    list.push_back(json{{"text", item.text}, {"done", item.done}});
    if (!item.done) ++open;
  }
  return json{{"note", note},
              {"title", title},
              {"time", time},
              {"open", open},
              {"total", static_cast<int>(items.size())},
              {"items", std::move(list)}};
}

}  // namespace

json actions_payload(const std::string& slug) {
  const json data = load_agenda(slug);
  if (!json_truthy(data)) return nullptr;

  try {
    sync_debrief_actions_to_inbox(slug);
  } catch (const std::exception&) {
    // The roll-up still shows what is on disk.
  }

  json sessions = json::array();
  if (auto inbox = inbox_path(slug)) {
    std::error_code ec;
    if (fs::exists(*inbox, ec)) {
      auto items = parse_actions(detail::inbox_read_actions(*inbox));
      if (!items.empty()) {
        // The inbox has no time of its own, so it shows an em dash, and its entry is flagged with
        // inbox: true.
        json e = entry(std::string(INBOX_NAME), "Inbox", "\u2014", items);
        e["inbox"] = true;
        sessions.push_back(std::move(e));
      }
    }
  }

  if (data.is_object()) {
    auto events = data.find("events");
    if (events != data.end() && events->is_array()) {
      for (const json& row : *events) {
        if (!row.is_object() || !notable(row)) continue;
        const std::string file = note_file_for_row(row);
        auto path = note_path(slug, file);
        // Events are skipped when their note path cannot be resolved, when the note lacks an
        // Actions section, or when that section holds no items.
        if (!path) continue;
        ParsedNote note = parse_note(read_file(*path));
        auto actions = note.sections.find("Actions");
        if (actions == note.sections.end()) continue;
        auto items = parse_actions(actions->second);
        if (items.empty()) continue;
        const std::string start = text_of(row, "start");
        // HH:MM is taken from characters 11-15 of the raw start: "2026-05-19T09:30:00+01:00" gives
        // "09:30". Starts of 11 characters or fewer give empty text.
        sessions.push_back(entry(file, text_of(row, "title"), start.size() > 11 ? start.substr(11, 5) : "", items));
      }
    }
  }

  int open = 0, total = 0;
  for (const json& s : sessions) {
    open += s["open"].get<int>();
    total += s["total"].get<int>();
  }
  return json{{"open", open}, {"total", total}, {"sessions", std::move(sessions)}};
}

}  // namespace marquill
