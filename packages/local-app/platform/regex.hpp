#pragma once
// A small RAII wrapper over PCRE2 (8-bit, UTF mode with Unicode properties,
// so \w and \s cover every script). Patterns are compiled once, at
// construction; matching is thread-safe (match data is per call).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marquill {

struct RegexMatch {
  std::size_t begin = 0;  // byte offset of the whole match
  std::size_t end = 0;
  // groups[0] is the whole match; an unset group is std::nullopt.
  std::vector<std::optional<std::string>> groups;
};

class Regex {
 public:
  enum Flags : std::uint32_t { none = 0, icase = 1 };

  explicit Regex(std::string_view pattern, std::uint32_t flags = none);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  // Whether the pattern matches somewhere in the subject (anchor it with ^…$
  // for a whole-text test).
  bool search(std::string_view subject) const;
  // The first match at or after byte offset `start`.
  std::optional<RegexMatch> find(std::string_view subject, std::size_t start = 0) const;
  // All non-overlapping matches, left to right.
  std::vector<RegexMatch> find_all(std::string_view subject) const;

 private:
  void* code_;  // pcre2_code_8*
};

}  // namespace marquill
