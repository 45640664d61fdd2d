/*
 * Reads DEBRIEF.md and cuts out its first action section. It parses the items there and appends to
 * the conference inbox each item whose normalized key is not already present. norm_action builds
 * the key for both the debrief and the inbox. The comparison therefore ignores emphasis, link
 * targets, spacing, case and trailing punctuation. The inbox is read and extended under its lock.
 */
#include "agenda/debrief_sync.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "agenda/conf_docs.hpp"
#include "agenda/inbox.hpp"
#include "platform/files.hpp"
#include "platform/regex.hpp"
#include "platform/text.hpp"
#include "platform/unicode.hpp"
#include "vault/actions.hpp"

namespace marquill {

namespace {

// A Markdown link "[label](target)"; group 1 is the label.
const Regex MD_LINK_LABEL_RE(R"(\[([^\]]+)\]\([^)]*\))");
const Regex BLANK_RUN_RE(R"(\s+)");
// A whole line that is a heading of one to six "#" followed by white space; group 1 is its title.
const Regex HEADING_RE(R"(^#{1,6}\s+(.*)\z)");

// Every match of `re` replaced by its group 1 (or by `with` when `group1` is false).
std::string replace_all(std::string_view text, const Regex& re, bool group1, std::string_view with = {}) {
  // The text between matches is copied unchanged, and each match is replaced in place.
  std::string out;
  std::size_t at = 0;
  for (const RegexMatch& m : re.find_all(text)) {
    out.append(text.substr(at, m.begin - at));
    out += group1 ? m.groups[1].value_or("") : std::string(with);
    at = m.end;
  }
  out.append(text.substr(at));
  return out;
}

std::string drop_emphasis(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '*' && c != '`' && c != '_') out += c;
  return out;
}

}  // namespace

namespace detail {

std::string norm_action(std::string_view text) {
  // Example: "Send **Slides** [deck](u).  " is lower-cased, becomes "send **slides** deck.  "
  // after the link step, then "send slides deck.  ", is trimmed, and loses its final "." to give
  // "send slides deck".
  std::string t = unicode_lower(text);
  t = replace_all(t, MD_LINK_LABEL_RE, true);
  t = drop_emphasis(t);
  t = trim(replace_all(t, BLANK_RUN_RE, false, " "));
  // A text made only of punctuation and spaces gives an empty key, which the sync skips.
  std::size_t end = t.find_last_not_of(".!,;: ");
  return end == std::string::npos ? std::string() : t.substr(0, end + 1);
}

std::string extract_md_section(std::string_view text, std::span<const std::string_view> headings) {
  std::vector<std::string> kept;
  bool collecting = false;
  for (std::string line : split(text, '\n')) {
    // The carriage return is removed so that files with CRLF line ends still match headings.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto heading = HEADING_RE.find(line)) {
      // Collecting stops at the first heading after the section, so a later heading with a
      // matching title is never collected.
      if (collecting) break;
      const std::string title = unicode_lower(trim_unicode(drop_emphasis(heading->groups[1].value_or(""))));
      // A heading whose title does not match switches collecting off until a matching one appears.
      collecting = std::find(headings.begin(), headings.end(), title) != headings.end();
      continue;
    }
    if (collecting) kept.push_back(std::move(line));
  }
  return trim(join(kept, "\n"));
}

}  // namespace detail

int sync_debrief_actions_to_inbox(const std::string& slug) {
  if (slug.empty()) return 0;
  // An invalid slug reads as an empty debrief, so it ends with 0 just like a debrief with no
  // items.
  const std::string debrief = read_conf_doc(slug, "DEBRIEF.md").value_or("");
  const std::vector<ActionItem> items =
      parse_actions(detail::extract_md_section(debrief, DEBRIEF_ACTION_HEADINGS));
  if (items.empty()) return 0;
  auto inbox = inbox_path(slug);
  if (!inbox) return 0;

  // The inbox is read and extended under its lock, so two syncs at the same
  // moment cannot both file one item.
  auto lock = lock_path(*inbox);
  // Inserting into `seen` also drops items repeated within the debrief itself, so each key is
  // filed at most once.
  std::set<std::string> seen;
  for (const ActionItem& item : parse_actions(detail::inbox_read_actions(*inbox)))
    seen.insert(detail::norm_action(item.text));
  std::vector<std::string> added;
  for (const ActionItem& item : items) {
    std::string key = detail::norm_action(item.text);
    if (key.empty() || !seen.insert(std::move(key)).second) continue;
    added.push_back(item.text);
  }
  detail::add_inbox_items(*inbox, added);
  return static_cast<int>(added.size());
}

}  // namespace marquill
