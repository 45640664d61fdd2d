#pragma once
// File primitives every vault write goes through.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace marquill {

namespace fs = std::filesystem;

// The whole file as bytes; throws std::system_error when it cannot be read.
std::string read_file(const fs::path& path);

// Replaces `path` whole: the text goes to a uniquely named temporary file
// ending in ".tmp" in the same folder, created with `mode` (an existing
// target keeps its own permissions unless `force_mode` is set), flushed to
// disk and renamed over the target. Readers see the old or the new file,
// never a partial one; on failure the temporary file is removed and the
// target is untouched. Throws std::system_error.
void atomic_write(const fs::path& path, std::string_view text, unsigned mode = 0644,
                  bool force_mode = false);

// Writes `text` to a new, uniquely named file "<path>.<unique>.tmp" beside
// `path`, flushed to disk, and returns its name. The caller renames or
// links it into place. Throws std::system_error.
fs::path write_temp_beside(const fs::path& path, std::string_view text, unsigned mode = 0644);

// Serialises read-modify-write cycles of one file inside this process:
// hold the returned lock around re-read, merge and atomic_write.
std::unique_lock<std::mutex> lock_path(const fs::path& path);

// Modification time in seconds since the Unix epoch, with fraction.
double file_mtime(const fs::path& path);

// The path made absolute with every symbolic link resolved; the tail that
// does not exist yet is appended lexically (like a non-strict realpath).
fs::path resolve_path(const fs::path& path);

// Whether `inner` lies strictly inside `outer` (both already resolved).
bool is_strictly_inside(const fs::path& inner, const fs::path& outer);
// Whether `inner` is `outer` or lies inside it (both already resolved).
bool is_inside_or_same(const fs::path& inner, const fs::path& outer);

}  // namespace marquill
