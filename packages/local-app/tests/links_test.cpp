/*
 * Exercises two functions: extracting links from free text, and merging newly found links into a
 * Links section body. Extraction works in passes, scheme URLs before bare domains. Markdown
 * targets and relative paths are also picked up. Of duplicates that differ only in case, the first
 * spelling is kept, and surrounding punctuation is trimmed. Merging appends each link that is not
 * already present as a "- " bullet, or returns the body untouched when there is nothing to add.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vault/links.hpp"

using namespace marquill;
using Links = std::vector<std::string>;

// The markdown target and the scheme URL are kept as written. The trailing period after the second
// URL and the "!" after the bare domain are trimmed. Merging skips the link already in the body,
// appends the other two as bullets, and the result has no final line feed.
TEST(Links, WorkedExample) {
  const std::string human =
      "See [deck](https://example.com/deck) and https://example.org/paper. Also docs.example.io!";
  EXPECT_EQ(extract_links(human), (Links{"https://example.com/deck", "https://example.org/paper", "docs.example.io"}));
  EXPECT_EQ(merge_links_into_section(human, std::string("- https://example.com/deck\n")),
            std::optional<std::string>("- https://example.com/deck\n- https://example.org/paper\n- docs.example.io"));
}

TEST(Links, ExtractTable) {
  struct Case {
    const char* text;
    Links expected;
  };
  // A bare domain needs a boundary before it but none after its top-level domain. So the first
  // listed top-level domain that matches wins, and a longer word is cut short: example.community
  // yields example.com. Markdown targets lose spaces and dots at both ends, which turns
  // ./rel/path.md into /rel/path.md. Trailing ";", ")", ">", quotes and "]" end a URL.
  const std::vector<Case> cases = {
      {"", {}},
      {"no links here, just words.", {}},
      // Ordered by pass first: the bare domain comes after the later scheme URL.
      {"example.net then https://a.example.org", {"https://a.example.org", "example.net"}},
      {"HTTPS://Example.com/A and https://example.com/a", {"HTTPS://Example.com/A"}},
      {"https://x.org/\xc3\x89t\xc3\xa9 https://x.org/\xc3\xa9T\xc3\xa9", {"https://x.org/\xc3\x89t\xc3\xa9"}},
      {"(see https://example.com/a).", {"https://example.com/a"}},
      {"<https://example.com/x>, and \"https://example.com/q?a=1\"", {"https://example.com/x", "https://example.com/q?a=1"}},
      {"mail ada@example.com", {}},
      {"![](assets/0940-talk/img.png)", {"assets/0940-talk/img.png"}},
      // Cleaning takes '.' off both ends, a leading "./" included.
      {"[x]( ./rel/path.md )", {"/rel/path.md"}},
      {"www.example.com/path/to?x=1;", {"www.example.com/path/to?x=1"}},
      {"sub-domain.my-site.dev", {"sub-domain.my-site.dev"}},
      // Label rules: no leading or trailing hyphen inside a label.
      {"-bad.com", {}},
      {"a-.example.com", {}},
      // Look-behind: after a word character of any script, '/', '.', '-' or '@'.
      {"\xc3\xa9xample.com", {}},
      {"x_example.com", {}},
      {"path/example.com", {}},
      // No boundary after the top-level domain (the first listed one wins).
      {"example.community", {"example.com"}},
      {"cafe.coffee", {"cafe.co"}},
      {"EXAMPLE.ORG", {"EXAMPLE.ORG"}},
      {"[a](https://x.io) https://x.io", {"https://x.io"}},
      {"https://example.com/a]b", {"https://example.com/a"}},
      {"\xe2\x80\x94 example.tv\xe2\x80\x94", {"example.tv"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(extract_links(c.text), c.expected);
  }
}

TEST(Links, MergeTable) {
  struct Case {
    const char* name;
    std::string human;
    std::optional<std::string> body;
    std::optional<std::string> expected;
  };
  // A link counts as already present when it is a case-insensitive substring of the body. So a
  // bare domain that appears inside a longer URL is not added again. With nothing to add, the
  // body, null included, comes back unchanged. Otherwise trailing blank lines and trailing spaces
  // are trimmed before bullets are appended.
  const std::vector<Case> cases = {
      {"nothing found keeps the body byte for byte", "plain words", std::string("- a.com\n\n  \n"),
       std::string("- a.com\n\n  \n")},
      {"nothing found keeps null", "plain words", std::nullopt, std::nullopt},
      {"into an empty body: bullets only", "https://x.org", std::string("\n\n"), std::string("- https://x.org")},
      {"into null: bullets only", "https://x.org", std::nullopt, std::string("- https://x.org")},
      {"substring of an existing link counts as present", "example.com and https://n.io",
       std::string("- https://EXAMPLE.com/anything"), std::string("- https://EXAMPLE.com/anything\n- https://n.io")},
      {"trailing blanks of the body are trimmed before appending", "https://n.io", std::string("- a \n \n"),
       std::string("- a\n- https://n.io")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(merge_links_into_section(c.human, c.body), c.expected);
  }
}
