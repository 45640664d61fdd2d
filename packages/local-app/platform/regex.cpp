// Compiles a PCRE2 pattern once and runs it on byte strings. find does the matching: each call
// makes its own match data, which the MatchData guard frees even when the call throws, and it
// copies the capture groups out as strings. search and find_all are built on find. The compiled
// code is held behind a void pointer that code_of casts back.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "platform/regex.hpp"

#include <pcre2.h>

#include <memory>
#include <stdexcept>

namespace marquill {

namespace {

pcre2_code* code_of(void* p) { return static_cast<pcre2_code*>(p); }

struct MatchData {
  pcre2_match_data* data;
  // The match data is sized from the pattern, so the ovector has one pair for the whole match plus
  // one pair per capture group.
  explicit MatchData(pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {
    if (!data) throw std::bad_alloc();
  }
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
};

}  // namespace

Regex::Regex(std::string_view pattern, std::uint32_t flags) {
  // MATCH_INVALID_UTF lets the pattern run over any bytes (note files are
  // not guaranteed to be valid UTF-8) without undefined behaviour.
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (flags & icase) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, nullptr);
  if (!code) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(error, message, sizeof message);
    // The message names the pattern and the reason PCRE2 gives.
    throw std::invalid_argument("bad pattern " + std::string(pattern) + ": " +
                                reinterpret_cast<const char*>(message));
  }
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // optional speed-up; failure is harmless
  code_ = code;
}

Regex::~Regex() { pcre2_code_free(code_of(code_)); }

bool Regex::search(std::string_view subject) const { return find(subject).has_value(); }

std::optional<RegexMatch> Regex::find(std::string_view subject, std::size_t start) const {
  // A start equal to the subject size is still tried, so an empty match can be found at the very
  // end.
  if (start > subject.size()) return std::nullopt;
  MatchData md(code_of(code_));
  int rc = pcre2_match(code_of(code_), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                       start, 0, md.data, nullptr);
  if (rc < 0) {
    if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
    // Any other negative code, such as a resource limit being hit, is reported as an exception
    // rather than as no match.
    throw std::runtime_error("pattern match failed");
  }
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
  std::uint32_t pairs = pcre2_get_ovector_count(md.data);
  RegexMatch m;
  m.begin = ov[0];
  m.end = ov[1];
  for (std::uint32_t i = 0; i < pairs; ++i) {
    // A group that took no part in the match has unset offsets and becomes std::nullopt. This
    // keeps the group numbers aligned with the pattern.
    if (ov[2 * i] == PCRE2_UNSET) {
      m.groups.emplace_back(std::nullopt);
    } else {
      m.groups.emplace_back(std::string(subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i])));
    }
  }
  return m;
}

std::vector<RegexMatch> Regex::find_all(std::string_view subject) const {
  std::vector<RegexMatch> out;
  std::size_t pos = 0;
  while (pos <= subject.size()) {
    auto m = find(subject, pos);
    if (!m) break;
    std::size_t next = m->end;
    // Without this step an empty match would be found again at the same offset forever. Example:
    // x* over "ab" gives empty matches at 0, 1 and 2, then pos becomes 3 and the loop ends.
    if (m->end == m->begin) {
      // Empty match: step over one whole UTF-8 character.
      next = m->end + 1;
      while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
    }
    out.push_back(std::move(*m));
    pos = next;
  }
  return out;
}

}  // namespace marquill
