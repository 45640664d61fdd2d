#pragma once
// The two editable conference documents, BRIEF.md (the plan) and
// DEBRIEF.md (the recap), in the conference folder.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marquill {

namespace fs = std::filesystem;

inline constexpr std::array<std::string_view, 2> CONF_DOC_NAMES = {"BRIEF.md", "DEBRIEF.md"};

// The document's path (the file need not exist), or nullopt unless the slug
// passes CONF_RE, `name` is one of CONF_DOC_NAMES and the conference folder
// exists inside the vault.
std::optional<fs::path> conf_doc_path(const std::string& slug, const std::string& name);

// The document's text; empty when the file does not exist yet; nullopt when
// the path is not valid.
std::optional<std::string> read_conf_doc(const std::string& slug, const std::string& name);

// Modification time in seconds since the epoch; 0 when the path is not valid
// or the file does not exist.
double conf_doc_mtime(const std::string& slug, const std::string& name);

// Replaces the document with `text` minus trailing white space plus one line
// feed (nullopt writes a lone line feed) and returns "Wrote <name> for <slug>.".
// Throws ValueError("bad conference or document name").
std::string write_conf_doc(const std::string& slug, const std::string& name, const std::optional<std::string>& text);

struct ConfDocWrite {
  bool stale = false;
  double mtime = 0;  // the file's time after the write, or its current time when stale
  std::string text;  // when stale: the document's current content
};

// The editor's save: writes like write_conf_doc unless `expected_mtime` is
// given, the file exists, and its time differs from `expected_mtime` by more
// than a microsecond; then nothing is written and the current state comes
// back. The check and the write hold the document's lock, so two editors
// saving from the same copy cannot both succeed. Throws like write_conf_doc.
ConfDocWrite write_conf_doc_if_current(const std::string& slug, const std::string& name,
                                       const std::optional<std::string>& text,
                                       std::optional<double> expected_mtime);

namespace detail {

// <vault>/<slug>/<file>, resolved, when the slug passes CONF_RE, its folder
// exists and the result stays inside the vault; else nullopt.
std::optional<fs::path> conference_file(const std::string& slug, std::string_view file);

}  // namespace detail

}  // namespace marquill
