/*
 * File primitives built on POSIX calls. read_file reads a whole file. write_temp_beside creates a
 * fresh temporary file beside the target, writes it and fsyncs it; atomic_write settles the mode
 * and renames that file over the target. lock_path hands out one process-wide mutex per resolved
 * path for read-modify-write cycles. resolve_path resolves symbolic links, dangling ones included,
 * and the containment helpers compare resolved paths component by component.
 */
#include "platform/files.hpp"

#include "platform/text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

namespace marquill {

namespace {

[[noreturn]] void throw_errno(const std::string& what, const fs::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// The process id, a process-wide counter and a per-thread random number keep temporary names apart
// across threads and processes; O_EXCL catches any remaining clash.
std::string temp_suffix() {
  static std::atomic<unsigned long> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}()};
  return "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
         std::to_string(rng() % 1000000) + ".tmp";
}

// The umask, read without changing it (umask() would briefly affect other threads).
mode_t process_umask() {
  // Read once and cached. The Umask value is parsed as octal, with 022 as the fallback when no
  // such line is found.
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return static_cast<mode_t>(022);
  }();
  return mask;
}

}  // namespace

std::string read_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw_errno("cannot open", path);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // Reads interrupted by a signal are retried.
      if (errno == EINTR) continue;
      // errno is saved across close so the exception reports the read failure, not the close.
      int saved = errno;
      ::close(fd);
      errno = saved;
      throw_errno("cannot read", path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

fs::path write_temp_beside(const fs::path& path, std::string_view text, unsigned mode) {
  fs::path tmp;
  int fd = -1;
  // Up to 16 names are tried. Only EEXIST leads to another attempt; any other open error throws at
  // once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = path;
    tmp += temp_suffix();
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) throw_errno("cannot create", tmp);
  }
  if (fd < 0) throw_errno("cannot create", tmp);
  ::fchmod(fd, mode);  // exactly `mode`, whatever the umask

  // fail closes and unlinks the temporary file, then reports the error against the target path.
  auto fail = [&](const char* what) {
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    throw_errno(what, path);
  };
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
  // fsync runs before the caller's rename, so the new name never points at data that is not yet on
  // disk.
  if (::fsync(fd) != 0) fail("cannot flush");
  if (::close(fd) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    throw_errno("cannot close", path);
  }
  return tmp;
}

void atomic_write(const fs::path& path, std::string_view text, unsigned mode, bool force_mode) {
  struct stat st {};
  // An existing regular file keeps its permission bits (07777 includes the setuid, setgid and
  // sticky bits), so a 0600 file stays 0600.
  if (!force_mode && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
  } else if (!force_mode) {
    // A new file with the default 0644 and umask 077 ends up 0600; with umask 022 it stays 0644.
    mode &= ~process_umask();  // new files get the usual umask treatment
  }
  fs::path tmp = write_temp_beside(path, text, mode);
  // rename within one folder swaps the target in a single step. On failure the temporary file is
  // removed and the target is left as it was.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    throw_errno("cannot replace", path);
  }
}

std::unique_lock<std::mutex> lock_path(const fs::path& path) {
  static std::mutex registry_mutex;
  // Entries are never erased, so a mutex pointer stays valid after registry_mutex is released. The
  // registry grows by one entry per distinct resolved path.
  static std::map<std::string, std::unique_ptr<std::mutex>> registry;
  std::mutex* m;
  {
    std::lock_guard<std::mutex> guard(registry_mutex);
    // Keyed by the resolved path, so two spellings of one file share a lock.
    auto& slot = registry[resolve_path(path).string()];
    if (!slot) slot = std::make_unique<std::mutex>();
    m = slot.get();
  }
  // The file's mutex is locked after registry_mutex is released, so waiting on one file never
  // blocks lookups for others.
  return std::unique_lock<std::mutex>(*m);
}

double file_mtime(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw_errno("cannot stat", path);
  // Nanoseconds become the fractional part: 5 s plus 250000000 ns gives 5.25.
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

fs::path resolve_path(const fs::path& path) {
  // Walks the path one component at a time like realpath, but also follows
  // a symbolic link whose target does not exist (so a dangling link cannot
  // make a path look inside a folder it leads out of) and keeps the missing
  // tail lexically.
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  // An existing path: let the kernel resolve it in one lookup.
  if (int fd = ::open(abs.c_str(), O_PATH | O_CLOEXEC); fd >= 0) {
    char buf[PATH_MAX];
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    // Reading the /proc fd link yields the kernel's resolved absolute path for the opened file.
    ssize_t n = ::readlink(proc.c_str(), buf, sizeof buf);
    ::close(fd);
    // A result that fills the buffer, is not absolute, or marks a deleted file is discarded, and
    // the component walk below runs instead.
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buf && buf[0] == '/' &&
        !ends_with(std::string_view(buf, static_cast<std::size_t>(n)), " (deleted)"))
      return fs::path(std::string(buf, static_cast<std::size_t>(n)));
  }
  std::vector<fs::path> pending;  // components still to walk, last one first
  for (const auto& part : abs.relative_path()) pending.push_back(part);
  std::reverse(pending.begin(), pending.end());
  fs::path out = abs.root_path().empty() ? fs::path("/") : abs.root_path();
  int links = 0;
  while (!pending.empty()) {
    fs::path part = std::move(pending.back());
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    // ".." drops the last component of the already-resolved prefix, so after a link it goes to the
    // parent of the link's target.
    if (part == "..") {
      out = out.parent_path();
      continue;
    }
    fs::path next = out / part;
    struct stat st {};
    // A missing component, one that is not a link, or any link past the 40th is appended as it
    // stands.
    if (::lstat(next.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ++links > 40) {
      out = std::move(next);
      continue;
    }
    std::error_code rec;
    fs::path target = fs::read_symlink(next, rec);
    if (rec) {
      out = std::move(next);
      continue;
    }
    // The target's components are pushed in reverse so they are walked next, before the remaining
    // path. An absolute target restarts `out` at its root; a relative one continues from the
    // link's folder.
    const fs::path rel = target.relative_path();
    std::vector<fs::path> parts(rel.begin(), rel.end());
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_back(*it);
    if (target.is_absolute()) out = target.root_path();
  }
  return out;
}

namespace {

// The non-empty components of a path after lexical normalisation.
std::vector<std::string> components(const fs::path& p) {
  std::vector<std::string> out;
  for (const auto& part : p.lexically_normal())
    if (!part.empty()) out.push_back(part.string());
  return out;
}

// -1: not inside; 0: the same path; 1: strictly inside.
int containment(const fs::path& inner, const fs::path& outer) {
  auto in = components(inner), out = components(outer);
  // Whole components are compared, so "/a/bc" is not inside "/a/b".
  if (in.size() < out.size() || !std::equal(out.begin(), out.end(), in.begin())) return -1;
  return in.size() == out.size() ? 0 : 1;
}

}  // namespace

bool is_inside_or_same(const fs::path& inner, const fs::path& outer) { return containment(inner, outer) >= 0; }

bool is_strictly_inside(const fs::path& inner, const fs::path& outer) { return containment(inner, outer) > 0; }

}  // namespace marquill
