#pragma once
// When a note counts as holding notes: placeholder lines written at
// creation (the seed markers, the quoted description in Summary) and the
// Links section do not count.
#include <array>
#include <filesystem>
#include <string_view>

namespace marquill {

// Placeholder texts of a freshly created note; a line containing one of them
// is not content.
inline constexpr std::array<std::string_view, 4> SEED_MARKERS = {
    "AI-driven \u2014 seeded from the agenda",
    "Speaker & company dossier \u2014 run tools/research",
    "Agent-owned. Live notes and follow-up research land here.",
    "Tasks and follow-ups \u2014 `- [ ] task` lines",
};

namespace detail {

// Actions: at least one action item. Other sections: a line that is not
// blank, holds no seed marker and (in Summary) does not begin with ">".
bool section_has_real_content(std::string_view name, std::string_view body);

}  // namespace detail

// Whether any section of the note except Links has real content. Throws
// when the file cannot be read.
bool has_content(const std::filesystem::path& note);

}  // namespace marquill
