/*
 * Turns conference slugs, note names and loose references from requests or agents into vault
 * paths, checking each name against its pattern before touching the file system. note_path and
 * agent_artifact_path also resolve the joined path and return nullopt unless is_strictly_inside
 * places it within its base. Directory scans take an error_code and stop at the first error
 * instead of throwing. Lookups that find nothing, or find more than one match, return nullopt or
 * an error message rather than guessing.
 */
#include "vault/paths.hpp"

#include <algorithm>
#include <system_error>

#include "platform/files.hpp"
#include "platform/text.hpp"
#include "platform/unicode.hpp"
#include "server/process.hpp"

namespace marquill {

// \z rather than $: "$" would also accept a final line feed in the name.
const Regex CONF_RE(R"(^[0-9]{4}-[0-9]{2}-[0-9]{2}-[a-z0-9-]+\z)");
const Regex NOTE_RE(R"(^[0-9]{4}-[a-z0-9-]+\.md\z)");
const Regex ARTIFACT_RE(R"(^[A-Za-z0-9][A-Za-z0-9._-]{0,80}\z)");

namespace {

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);  // follows symbolic links
}

bool path_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// Python-style slice s[from:to] that never fails on short text.
std::string_view slice(std::string_view s, std::size_t from, std::size_t to) {
  // A short or empty `s` gives empty text instead of the out_of_range that substr would throw, so
  // slice("09:40", 11, 13) is "".
  if (from >= s.size()) return {};
  return s.substr(from, std::min(to, s.size()) - from);
}

}  // namespace

bool is_image_name(const fs::path& name) {
  std::string ext = ascii_lower(name.extension().string());
  return std::find(IMG_EXT.begin(), IMG_EXT.end(), ext) != IMG_EXT.end();
}

std::vector<fs::path> conf_dirs() {
  std::vector<fs::path> out;
  std::error_code ec;
  // A missing or unreadable BASE_DIR ends the loop at once and yields an empty list.
  for (fs::directory_iterator it(BASE_DIR, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (CONF_RE.search(p.filename().string()) && is_dir(p)) out.push_back(p);
  }
  // Slugs begin with a zero-padded YYYY-MM-DD date, so a descending string comparison sorts the
  // latest date first.
  std::sort(out.begin(), out.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() > b.filename().string(); });
  return out;
}

json load_agenda(const std::string& slug) {
  if (!CONF_RE.search(slug)) return nullptr;
  fs::path dir = BASE_DIR / slug;
  if (!is_dir(dir)) return nullptr;
  fs::path file = dir / "agenda.json";
  if (!path_exists(file)) return nullptr;
  // Only absence yields null; read errors and malformed JSON propagate to the caller.
  return parse_json(read_file(file));
}

std::string note_file_for_row(std::string_view start, std::string_view id) {
  // For start "xxxx-xx-xxT09:40" and id "opening-keynote", characters 11–12 give "09" and 14–15
  // give "40", so the result is "0940-opening-keynote.md". A shorter start just gives a shorter
  // prefix.
  std::string out(slice(start, 11, 13));
  out += slice(start, 14, 16);
  out += '-';
  out += id;
  out += ".md";
  return out;
}

std::string note_file_for_row(const json& row) {
  auto text_of = [&](const char* key) -> std::string {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return {};
    // Non-string values fall back to their JSON text, so a numeric id 42 becomes "42".
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  // A row that is not an object yields the file name "-.md".
  if (!row.is_object()) return note_file_for_row("", "");
  return note_file_for_row(text_of("start"), text_of("id"));
}

std::optional<fs::path> note_path(const std::string& slug, const std::string& file) {
  if (!CONF_RE.search(slug) || !NOTE_RE.search(file)) return std::nullopt;
  fs::path path = resolve_path(BASE_DIR / slug / "notes" / file);
  if (!is_strictly_inside(path, BASE_DIR) || !path_exists(path)) return std::nullopt;
  return path;
}

std::optional<std::string> resolve_note_file(const std::string& slug, const std::string& reference) {
  if (!CONF_RE.search(slug)) return std::nullopt;
  std::string ref = trim(reference);
  // Backslashes become slashes so that Windows-style paths also reduce to their last component.
  std::replace(ref.begin(), ref.end(), '\\', '/');
  if (auto slash = ref.rfind('/'); slash != std::string::npos) ref = ref.substr(slash + 1);
  if (ref.empty()) return std::nullopt;
  if (ends_with(ref, ".md")) ref.resize(ref.size() - 3);
  const std::string wanted = unicode_lower(ref);

  fs::path notes = BASE_DIR / slug / "notes";
  if (!is_dir(notes)) return std::nullopt;
  std::vector<std::string> candidates;
  std::error_code ec;
  for (fs::directory_iterator it(notes, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!ends_with(name, ".md")) continue;
    std::string stem = unicode_lower(it->path().stem().string());
    // An exact stem match wins at once; otherwise "0940" matches the time part of
    // "0940-opening-keynote", and two talks at 09:40 leave two candidates, so the result is
    // nullopt.
    if (stem == wanted) return name;
    auto hyphen = stem.find('-');
    std::string time_part = stem.substr(0, hyphen);
    std::string id_part = hyphen == std::string::npos ? std::string() : stem.substr(hyphen + 1);
    if (wanted == time_part || wanted == id_part) candidates.push_back(name);
  }
  if (candidates.size() != 1) return std::nullopt;
  return candidates.front();
}

ReadTarget resolve_read_target(const std::string& current_slug, const std::string& target) {
  std::string wanted = trim(target);
  if (wanted.empty()) return {current_slug, std::nullopt};
  // Only an existing agenda makes the target valid; a malformed agenda.json throws here.
  if (json_truthy(load_agenda(wanted))) return {wanted, std::nullopt};
  return {std::nullopt, "No such conference: " + wanted + ". Call list_conferences for valid slugs."};
}

std::optional<fs::path> agent_artifact_path(const std::string& name, const std::optional<std::string>& slug) {
  std::string clean = trim(name);
  if (!ARTIFACT_RE.search(clean) || clean == "." || clean == "..") return std::nullopt;
  fs::path base;
  if (slug) {
    if (!CONF_RE.search(*slug) || !is_dir(BASE_DIR / *slug)) return std::nullopt;
    base = BASE_DIR / *slug / ".marquill" / "sources";
  } else {
    base = BASE_DIR / ".marquill" / "agent";
  }
  // Resolving both the base and the full path lets the containment check compare the same form of
  // each.
  fs::path resolved_base = resolve_path(base);
  fs::path path = resolve_path(base / clean);
  if (!is_strictly_inside(path, resolved_base)) return std::nullopt;
  return path;
}

}  // namespace marquill
