/*
 * Reads, times and writes a conference's BRIEF.md or DEBRIEF.md. Every entry point first passes
 * the slug and name through conf_doc_path, which accepts only the listed names and then applies
 * detail::conference_file's slug, folder and containment checks. Both writers take lock_path on
 * the resolved path before touching the file. Both write through write_doc, which trims trailing
 * white space and adds one line feed. write_conf_doc_if_current compares the stored time with the
 * editor's expected one inside that same lock.
 */
#include "agenda/conf_docs.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "platform/errors.hpp"
#include "platform/files.hpp"
#include "platform/text.hpp"
#include "server/process.hpp"
#include "vault/paths.hpp"

namespace marquill {

namespace {

bool is_conf_doc_name(const std::string& name) {
  return std::find(CONF_DOC_NAMES.begin(), CONF_DOC_NAMES.end(), name) != CONF_DOC_NAMES.end();
}

bool file_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Caller holds lock_path(path).
void write_doc(const fs::path& path, const std::optional<std::string>& text) {
  atomic_write(path, trim_right(text.value_or("")) + "\n");
}

}  // namespace

namespace detail {

std::optional<fs::path> conference_file(const std::string& slug, std::string_view file) {
  // The slug is tested before any path is built, so a slug that fails CONF_RE never reaches the
  // file system.
  if (!CONF_RE.search(slug)) return std::nullopt;
  std::error_code ec;
  // Nothing here creates the folder, so documents can only exist for a conference folder that is
  // already present.
  if (!fs::is_directory(BASE_DIR / slug, ec)) return std::nullopt;
  fs::path path = resolve_path(BASE_DIR / slug / file);
  // The check runs on the resolved path, so a ".." or a link that leads out of the vault is
  // refused.
  if (!is_strictly_inside(path, BASE_DIR)) return std::nullopt;
  return path;
}

}  // namespace detail

std::optional<fs::path> conf_doc_path(const std::string& slug, const std::string& name) {
  if (!is_conf_doc_name(name)) return std::nullopt;
  return detail::conference_file(slug, name);
}

std::optional<std::string> read_conf_doc(const std::string& slug, const std::string& name) {
  auto path = conf_doc_path(slug, name);
  if (!path) return std::nullopt;
  // A missing file gives empty text rather than nullopt, so an editor can open a document that was
  // never written.
  if (!file_exists(*path)) return std::string();
  return read_file(*path);
}

double conf_doc_mtime(const std::string& slug, const std::string& name) {
  auto path = conf_doc_path(slug, name);
  if (!path || !file_exists(*path)) return 0;
  return file_mtime(*path);
}

std::string write_conf_doc(const std::string& slug, const std::string& name,
                           const std::optional<std::string>& text) {
  auto path = conf_doc_path(slug, name);
  if (!path) throw ValueError("bad conference or document name");
  auto lock = lock_path(*path);
  write_doc(*path, text);
  return "Wrote " + name + " for " + slug + ".";
}

ConfDocWrite write_conf_doc_if_current(const std::string& slug, const std::string& name,
                                       const std::optional<std::string>& text,
                                       std::optional<double> expected_mtime) {
  auto path = conf_doc_path(slug, name);
  if (!path) throw ValueError("bad conference or document name");
  auto lock = lock_path(*path);
  // A missing file counts as time 0, and 0 turns off the comparison below, so the first save of a
  // new document always writes.
  const double current = file_exists(*path) ? file_mtime(*path) : 0;
  // Example: expected 1700.25 and current 1700.2500004 differ by 4e-7, which is within tolerance,
  // so the save goes ahead; a difference of 0.01 returns the stale state instead.
  if (expected_mtime && current != 0 && std::fabs(*expected_mtime - current) > 1e-6)
    return {true, current, read_file(*path)};
  write_doc(*path, text);
  // The time is read again after the write so the editor can send it as `expected_mtime` on its
  // next save.
  return {false, file_mtime(*path), {}};
}

}  // namespace marquill
