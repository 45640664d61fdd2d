/*
 * Reads and writes the note file format. parse_note splits text into front matter, an optional "#
 * " title and the bodies under canonical "## " headings. build_note writes these back in
 * CANON_SECTIONS order and indents any body line that would read back as a heading. strip_private
 * passes a note through both to empty its Private section. Front matter is kept as ordered pairs.
 */
#include "vault/note_format.hpp"

#include <algorithm>

#include "platform/text.hpp"

namespace marquill {

namespace {

// A body without its leading and trailing line feeds (blanks are kept).
std::string strip_line_feeds(std::string_view s) {
  // Only "\n" is removed, so a "\r" from CRLF text stays in the body.
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == '\n') ++b;
  while (e > b && s[e - 1] == '\n') --e;
  return std::string(s.substr(b, e - b));
}

// The canonical section a line opens, or an empty view.
std::string_view heading_of(std::string_view line) {
  if (!starts_with(line, "## ")) return {};
  // The name is trimmed, so "##   Links  " opens Links. "##Links" and "## links" do not, because
  // the match is exact.
  std::string_view name = trim_view(line.substr(3));
  for (std::string_view canon : CANON_SECTIONS)
    if (canon == name) return canon;
  return {};
}

}  // namespace

bool is_canon_section(std::string_view name) {
  return std::find(CANON_SECTIONS.begin(), CANON_SECTIONS.end(), name) != CANON_SECTIONS.end();
}

bool is_editable_section(std::string_view name) {
  return std::find(EDITABLE.begin(), EDITABLE.end(), name) != EDITABLE.end();
}

const std::string* front_matter_get(const FrontMatter& fm, std::string_view key) {
  for (const auto& [k, v] : fm)
    if (k == key) return &v;
  return nullptr;
}

void front_matter_set(FrontMatter& fm, const std::string& key, const std::string& value) {
  for (auto& [k, v] : fm) {
    if (k == key) {
      v = value;
      return;
    }
  }
  fm.emplace_back(key, value);
}

bool is_canon_heading_line(std::string_view line) { return !heading_of(line).empty(); }

ParsedNote parse_note(std::string_view text) {
  ParsedNote note;
  // Lines as views into `text`: a section body is then one contiguous slice.
  const std::vector<std::string_view> lines = split_views(text, '\n');
  std::size_t i = 0;

  if (!lines.empty() && trim_view(lines[0]) == "---") {
    std::size_t close = 1;
    while (close < lines.size() && trim_view(lines[close]) != "---") ++close;
    for (std::size_t j = 1; j < close; ++j) {
      const std::string_view line = lines[j];
      auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      // A repeated key keeps its first position and takes its last value.
      front_matter_set(note.frontmatter, std::string(trim_view(line.substr(0, colon))),
                       std::string(trim_view(line.substr(colon + 1))));
    }
    if (close >= lines.size()) return note;  // unclosed: everything was front matter
    i = close + 1;
  }

  while (i < lines.size() && trim_view(lines[i]).empty()) ++i;
  if (i < lines.size() && starts_with(lines[i], "# ")) {
    note.title = std::string(trim_view(lines[i].substr(2)));
    ++i;
  }

  // Each heading starts a fresh body, so a repeated heading keeps its last body.
  std::string_view open;
  std::size_t first = 0, last = 0;  // body lines [first, last)
  auto close_section = [&] {
    if (open.empty()) return;
    std::string_view body;
    if (last > first) {
      const char* b = lines[first].data();
      // The pointer arithmetic spans several views, which works because every view points into
      // `text`; the slice keeps the original line feeds between lines.
      body = std::string_view(b, static_cast<std::size_t>(lines[last - 1].data() + lines[last - 1].size() - b));
    }
    note.sections[std::string(open)] = strip_line_feeds(body);
  };
  for (; i < lines.size(); ++i) {
    std::string_view heading = heading_of(lines[i]);
    if (!heading.empty()) {
      close_section();
      open = heading;
      first = last = i + 1;
    } else if (!open.empty()) {
      // Blank lines also advance `last`, and strip_line_feeds removes the trailing ones.
      last = i + 1;
    }
  }
  close_section();
  return note;
}

std::string neutralize_canon_headings(std::string_view body) {
  if (body.find("## ") == std::string_view::npos) return std::string(body);
  std::vector<std::string> lines = split(body, '\n');
  for (auto& line : lines)
    if (is_canon_heading_line(line)) line.insert(0, 1, ' ');
  return join(lines, "\n");
}

std::string build_note(const FrontMatter& frontmatter, const std::string& title, const Sections& sections) {
  std::string out = "---\n";
  if (frontmatter.empty()) out += '\n';
  for (const auto& [key, value] : frontmatter) out += key + ": " + value + "\n";
  out += "---\n\n# " + title + "\n";
  for (std::string_view name : CANON_SECTIONS) {
    out += "\n## ";
    out += name;
    out += "\n\n";
    auto it = sections.find(std::string(name));
    // Absent sections still get their heading and a blank line, so every built note shows all nine
    // headings.
    if (it == sections.end()) continue;
    std::string body = neutralize_canon_headings(strip_line_feeds(it->second));
    // After stripping, a body such as "a\n\n" is written as "a\n".
    if (!body.empty()) out += body + "\n";
  }
  return out;
}

std::string strip_private(std::string_view text) {
  ParsedNote note = parse_note(text);
  auto it = note.sections.find(std::string(PRIVATE_SECTION));
  // Returning the input unchanged keeps notes with no private content byte-identical, instead of
  // reformatting them through build_note.
  if (it == note.sections.end() || it->second.empty()) return std::string(text);
  // The section stays in the map with an empty body, so its heading is still written.
  it->second.clear();
  return build_note(note);
}

}  // namespace marquill
