#pragma once
// The conference inbox, INBOX.md: action items that belong to no single
// note. Its whole format is "# Inbox", a blank line, "## Actions", a blank
// line, the action lines and a final line feed; every append rewrites it in
// that form.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marquill {

namespace fs = std::filesystem;

inline constexpr std::string_view INBOX_NAME = "INBOX.md";

// <vault>/<slug>/INBOX.md when the slug passes CONF_RE and its folder exists
// inside the vault; else nullopt.
std::optional<fs::path> inbox_path(const std::string& slug);

// Adds one item: a ready checkbox line ("- [x] done") as given, anything
// else as the open item "- [ ] <item>". An empty item writes nothing. Runs
// under the inbox's lock and replaces the file atomically, so concurrent
// appends all land. Returns the inbox path, or nullopt for an invalid
// conference.
std::optional<fs::path> append_inbox_action(const std::string& slug, const std::string& item);

namespace detail {

// The inbox's Actions section; empty when the file does not exist.
std::string inbox_read_actions(const fs::path& inbox);

// The checkbox line an item becomes: trimmed, "- [ ] " put in front unless it
// already starts with "- [". Empty for an empty item.
std::string action_line(std::string_view item);

// Appends the items (each through action_line; empty ones skipped) to the
// inbox and rewrites it atomically. The caller holds lock_path(inbox).
void add_inbox_items(const fs::path& inbox, const std::vector<std::string>& items);

}  // namespace detail

}  // namespace marquill
