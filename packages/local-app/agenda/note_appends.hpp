#pragma once
// The server's own appends to a note: a transcript block and an action
// item. Each re-reads the note under its lock (the lock note saves and
// agent section writes hold), changes one section, and replaces the file
// atomically, so every other section and the front matter stay as on disk.
#include <filesystem>
#include <optional>
#include <string>

namespace marquill {

namespace fs = std::filesystem;

// Adds `text` (trimmed) to the Transcript section as one more paragraph
// block after an empty line; a non-empty `recording` or `source` replaces
// the front-matter entries `recording` and `transcript`. An empty text
// writes nothing. Returns the note's path, or nullopt when note_path refuses
// the slug or file.
std::optional<fs::path> append_transcript(const std::string& slug, const std::string& file, const std::string& text,
                                          const std::string& recording = {}, const std::string& source = {});

// Adds one item to the Actions section: a ready checkbox line ("- [x] ...")
// as given, anything else as "- [ ] <item>". An empty item writes nothing.
// Returns the note's path, or nullopt when note_path refuses the slug or file.
std::optional<fs::path> append_session_action(const std::string& slug, const std::string& file,
                                              const std::string& item);

}  // namespace marquill
