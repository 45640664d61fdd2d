/*
 * Finds links in free text and merges new ones into a note's Links body. extract_links runs three
 * regular expressions in a fixed order, cleans each match and drops repeats that differ only in
 * case. merge_links_into_section runs it on the Human notes text and appends only the links whose
 * lower-cased form is not already inside the lower-cased body.
 */
#include "vault/links.hpp"

#include "platform/text.hpp"
#include "platform/unicode.hpp"

namespace marquill {

const Regex MD_LINK_RE(R"(\]\(\s*([^)\s]+)\s*\))");
const Regex URL_SCHEME_RE(R"(https?://[^\s<>)\]]+)", Regex::icase);
const Regex BARE_DOMAIN_RE(std::string(R"((?<![\w@/.-])((?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+(?:)") +
                               std::string(detail::LINK_TLDS) + R"())(?:/[^\s<>)\]]*)?)",
                           Regex::icase);

namespace {

std::string clean_link(std::string_view candidate) {
  std::string s = trim(candidate);
  s = strip_chars(s, "<>");
  return strip_chars(s, detail::LINK_TRAIL);
}

}  // namespace

std::vector<std::string> extract_links(std::string_view text) {
  std::vector<std::string> links;
  std::vector<std::string> seen;  // lower-cased
  auto take = [&](std::string_view candidate) {
    std::string link = clean_link(candidate);
    if (link.empty()) return;
    std::string key = unicode_lower(link);
    // The first spelling wins: "Example.com" seen after "example.com" is dropped.
    for (const auto& s : seen)
      if (s == key) return;
    seen.push_back(std::move(key));
    links.push_back(std::move(link));
  };
  for (const auto& m : MD_LINK_RE.find_all(text)) take(m.groups[1].value_or(""));
  for (const auto& m : URL_SCHEME_RE.find_all(text)) take(*m.groups[0]);
  for (const auto& m : BARE_DOMAIN_RE.find_all(text)) take(*m.groups[0]);
  return links;
}

std::optional<std::string> merge_links_into_section(std::string_view human_notes,
                                                    const std::optional<std::string>& links_body) {
  const std::string body_lower = unicode_lower(links_body.value_or(""));
  std::vector<std::string> bullets;
  for (const std::string& link : extract_links(human_notes))
    if (body_lower.find(unicode_lower(link)) == std::string::npos) bullets.push_back("- " + link);
  if (bullets.empty()) return links_body;
  std::string kept = trim_right(links_body.value_or(""));
  std::string added = join(bullets, "\n");
  // With an empty or missing body the bullets alone form the section, and there is no leading line
  // feed.
  return kept.empty() ? added : kept + "\n" + added;
}

}  // namespace marquill
