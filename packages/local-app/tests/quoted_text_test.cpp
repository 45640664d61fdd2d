/*
 * Checks quote_text over a table of inputs: single quotes by default, double quotes when the text
 * holds a single quote and no double quote, and backslash escapes for quotes, backslashes,
 * control, invisible, private-use and ill-formed characters, while ordinary letters pass through
 * as raw bytes.
 */
#include <gtest/gtest.h>

#include "platform/quoted_text.hpp"

using namespace marquill;

TEST(QuotedText, QuoteChoiceAndEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"9:30", "'9:30'"},
      {"", "''"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"it's \"x\"", "'it\\'s \"x\"'"},
      {"a\\b", "'a\\\\b'"},
      {"t\tn\nr\r", "'t\\tn\\nr\\r'"},
      {std::string("\x00\x1b\x7f", 3), "'\\x00\\x1b\\x7f'"},
      {"caf\xc3\xa9 \xe6\x97\xa5", "'caf\xc3\xa9 \xe6\x97\xa5'"},          // letters stand as they are
      {"nb\xc2\xa0sp", "'nb\\xa0sp'"},                                        // U+00A0
      {"zw\xe2\x80\x8bsp", "'zw\\u200bsp'"},                                  // U+200B
      {"tag\xf3\xa0\x80\x81", "'tag\\U000e0001'"},                            // U+E0001
      {"pua\xee\x80\x80", "'pua\\ue000'"},                                    // U+E000
      {"bad\xff", "'bad\\xff'"},                                              // ill-formed byte
  };
  // The input is streamed with a failure so the failing case can be identified.
  for (const auto& [in, want] : cases) EXPECT_EQ(quote_text(in), want) << in;
}
