#pragma once
// Vault layout: the name patterns, and the checks that turn names arriving
// from a request or an agent into paths inside the vault (BASE_DIR).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json.hpp"
#include "platform/regex.hpp"

namespace marquill {

namespace fs = std::filesystem;

// Conference slug: a date, a hyphen, lower-case ASCII letters, digits, hyphens.
extern const Regex CONF_RE;
// Note file name: HHMM, a hyphen, lower-case ASCII letters, digits, hyphens, ".md".
extern const Regex NOTE_RE;
// Concierge file name: 1 to 81 ASCII letters, digits, ".", "_", "-"; starts alphanumeric.
extern const Regex ARTIFACT_RE;

// Attachment extensions shown as images (compared lower-cased).
inline constexpr std::array<std::string_view, 6> IMG_EXT = {".gif", ".jpg", ".jpeg", ".png", ".svg", ".webp"};
bool is_image_name(const fs::path& name);

// The vault's conference folders (symbolic links to folders included),
// latest date first.
std::vector<fs::path> conf_dirs();

// The parsed agenda.json of a conference, or null when the slug is invalid,
// the folder is missing or it has no agenda.json. Malformed JSON throws.
json load_agenda(const std::string& slug);

// The note file of an agenda row: "HHMM-<id>.md", HHMM cut from the raw
// `start` text (characters 12-13 and 15-16).
std::string note_file_for_row(const json& row);
std::string note_file_for_row(std::string_view start, std::string_view id);

// The resolved path of an existing note strictly inside the vault, or nullopt.
std::optional<fs::path> note_path(const std::string& slug, const std::string& file);

// The file name of the note a loose reference names ("0940", "opening-keynote",
// "<slug>/0940-opening-keynote.md", ...), or nullopt when none or several match.
std::optional<std::string> resolve_note_file(const std::string& slug, const std::string& reference);

struct ReadTarget {
  std::optional<std::string> slug;
  std::optional<std::string> error;
};
// Which conference a cross-conference read uses. An empty `current_slug`
// means there is none.
ReadTarget resolve_read_target(const std::string& current_slug, const std::string& target);

// The path of a concierge file: in <vault>/<slug>/.marquill/sources, or in
// <vault>/.marquill/agent without a slug; nullopt when the name or slug fails
// its check or the resolved path leaves the base folder.
std::optional<fs::path> agent_artifact_path(const std::string& name,
                                            const std::optional<std::string>& slug = std::nullopt);

}  // namespace marquill
