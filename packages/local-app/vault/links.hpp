#pragma once
// Links harvested from a note's Human notes into its Links section.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex.hpp"

namespace marquill {

// Target of a Markdown link or image: "](target)", group 1.
extern const Regex MD_LINK_RE;
// An http or https URL up to a blank, "<", ">", ")" or "]" (case-insensitive).
extern const Regex URL_SCHEME_RE;
// A domain without scheme ending in one of LINK_TLDS, with an optional path.
// Not taken right after a word character (any script), "@", "/", "." or "-",
// so e-mail hosts and parts of longer names are skipped. No boundary is
// required after the top-level domain: the first listed one that matches
// ends the domain ("example.community" gives "example.com").
extern const Regex BARE_DOMAIN_RE;

namespace detail {
// Top-level domains a bare domain may end in, tried in this order.
inline constexpr std::string_view LINK_TLDS =
    "com|org|net|io|ai|dev|co|app|gg|xyz|me|tech|sh|so|to|edu|gov|cloud|page|site|ly|fm|tv|info|app|run|new";
// Characters cleaned off both ends of a harvested link.
inline constexpr std::string_view LINK_TRAIL = ".,;:!?)]}>\"'";
}  // namespace detail

// Every link of a text: Markdown targets first, then scheme URLs, then bare
// domains, each pass left to right; cleaned, and de-duplicated ignoring case
// (the first spelling is kept).
std::vector<std::string> extract_links(std::string_view text);

// The Links body with the links of `human_notes` that it does not already
// contain (plain substring test, ignoring case) appended as "- " bullets.
// Returns `links_body` exactly as given (null included) when nothing is added.
std::optional<std::string> merge_links_into_section(std::string_view human_notes,
                                                    const std::optional<std::string>& links_body);

}  // namespace marquill
