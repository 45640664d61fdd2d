#pragma once
// Filing the debrief's action items into the inbox, once each: an item
// counts as already filed when the inbox holds one with the same key, so a
// cosmetic rewrite of the debrief (emphasis, links, spacing, case, trailing
// punctuation) files nothing new.
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace marquill {

// Section titles (compared lower-cased, without emphasis marks) under which
// the debrief lists its action items.
inline constexpr std::array<std::string_view, 5> DEBRIEF_ACTION_HEADINGS = {
    "action items", "actions", "next steps", "follow-ups", "follow ups"};

// Copies every action item of the debrief's first action section that the
// inbox lacks into the inbox as an open item; returns how many were added.
// 0 for an empty slug, a debrief without such items or an invalid conference.
int sync_debrief_actions_to_inbox(const std::string& slug);

namespace detail {

// The key under which two action items count as the same: lower-cased,
// Markdown links reduced to their labels, "*", "`" and "_" removed, white
// space collapsed, trailing ".!,;: " removed.
std::string norm_action(std::string_view text);

// The body of the first section (a heading of any level, "#" to "######")
// whose title, without "*", "`" and "_", trimmed and lower-cased, is one of
// `headings`; it ends at the next heading of any level. Trimmed; empty when
// there is none.
std::string extract_md_section(std::string_view text, std::span<const std::string_view> headings);

}  // namespace detail

}  // namespace marquill
