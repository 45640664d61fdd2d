/*
 * Checks small platform helpers: JSON text output in compact and pretty form, the Regex wrapper's
 * Unicode-aware word class, look-behind and find_all, and the string helpers trim, split and
 * strip_chars.
 */
#include <gtest/gtest.h>

#include "platform/json.hpp"
#include "platform/regex.hpp"
#include "platform/text.hpp"

using namespace marquill;

TEST(Json, CompactFormEscapesNonAsciiWithPythonSeparators) {
  json v = {{"a", "caf\xc3\xa9 \xf0\x9f\x98\x80"}, {"b", json::array({1, 2.5, true, nullptr})}};
  EXPECT_EQ(dump_compact(v), R"({"a": "caf\u00e9 \ud83d\ude00", "b": [1, 2.5, true, null]})");
  EXPECT_EQ(dump_pretty(json{{"x", json::array()}, {"y", json::object()}}),
            "{\n  \"x\": [],\n  \"y\": {}\n}");
}

TEST(Regex, UnicodeWordClassAndLookBehind) {
  Regex re(R"((?<![\w@/.-])example\.com)", Regex::icase);
  EXPECT_TRUE(re.search("see EXAMPLE.com"));
  EXPECT_FALSE(re.search("\xc3\xa9xample.com"));  // é is a word character
  EXPECT_FALSE(re.search("me@example.com"));
  // find_all gives one match per run of digits, and groups[0] holds the whole match text.
  auto all = Regex(R"(\d+)").find_all("a1b22c333");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(*all[2].groups[0], "333");
}

TEST(Text, TrimAndSplit) {
  EXPECT_EQ(trim(" \t a b \r\n"), "a b");
  // split keeps the empty piece between two adjacent separators.
  EXPECT_EQ(split("a\n\nb", '\n'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(strip_chars("<<x>>", "<>"), "x");
}
