// marquill-bench: measures the note store against floors taken in the same
// run, and prints one table. Usage:
//   marquill-bench [--conferences N] [--sessions M] [--vault DIR]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.hpp"
#include "platform/json.hpp"
#include "support/server_process.hpp"
#include "vault/links.hpp"
#include "vault/note_format.hpp"
#include "vault_generator.hpp"

using namespace marquill;
using namespace marquill::testing;
using Clock = std::chrono::steady_clock;

namespace {

// Elapsed wall time since t0 in milliseconds, kept as a double so sub-millisecond timings keep
// their fraction.
double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Nearest-rank percentile on a sorted copy, rounding p*(n-1) to the nearest index. With 30
// samples, p=0.95 gives 0.95*29+0.5=28.05, so the result is v[28]. An empty vector gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Runs f n times and returns one millisecond timing per call, so percentiles see each call on its
// own rather than an average.
template <class F>
std::vector<double> sample(int n, F&& f) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    auto t0 = Clock::now();
    f();
    out.push_back(ms_since(t0));
  }
  return out;
}

// Resident set size in kB, read from the VmRSS line of /proc/<pid>/status. stol skips the spaces
// after the label and stops at the "kB" unit. Returns -1 when the line is not found or the file
// cannot be read.
long rss_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// One printed table row. Columns left empty print as blanks, which is how rows with no floor or no
// target appear.
struct Row {
  std::string what;
  std::string measured;
  std::string floor;
  std::string ratio;
  std::string target;
};
std::vector<Row> rows;

std::string fmt(double v, const char* unit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f %s", v, unit);
  return buf;
}
std::string fmt_ratio(double r) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2fx", r);
  return buf;
}

// Reads the given files raw (open/read/close), as the floor of a listing.
void read_raw(const std::vector<fs::path>& files) {
  // Aborts when the files hold no bytes at all, so a wrong path list cannot pass as a near-zero
  // floor.
  std::size_t total = 0;
  for (const auto& f : files) total += read_file(f).size();
  if (total == 0) std::abort();
}


}  // namespace

int main(int argc, char** argv) {
  // Flags are read in pairs of name and value. An unknown name skips its value too, and a final
  // flag with no value is ignored.
  int conferences = 20, sessions = 80;
  std::string vault_arg;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--conferences") conferences = std::stoi(argv[i + 1]);
    else if (a == "--sessions") sessions = std::stoi(argv[i + 1]);
    else if (a == "--vault") vault_arg = argv[i + 1];
  }
  // The temporary directory holds the default vault and the floor file of the save benchmark, and
  // lives until main returns.
  TempDir tmp;
  fs::path vault = vault_arg.empty() ? tmp.path / "vault" : fs::path(vault_arg);
  std::cout << "Generating " << conferences << " x " << sessions << " vault in " << vault << " ..." << std::endl;
  auto generated = bench::generate_vault(vault, conferences, sessions);

  // Start-up: time to banner, idle memory.
  std::vector<double> starts;
  // Each server is built and destroyed inside one iteration, so only construction is timed; the
  // destructor runs after the timing has been recorded.
  for (int i = 0; i < 10; ++i) {
    auto t0 = Clock::now();
    ServerProcess s(vault);
    starts.push_back(ms_since(t0));
  }
  rows.push_back({"start to banner (median of 10)", fmt(percentile(starts, 0.5), "ms"), "", "", "< 50 ms"});

  // This one server serves every later request and is measured for memory. RSS is read after a
  // pause in which no request has been sent, so it is the idle figure.
  ServerProcess server(vault);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  long idle = rss_kb(server.pid());
  rows.push_back({"RSS idle", std::to_string(idle) + " kB", "", "", "< 10240 kB"});

  // Listing vs. reading the same note files raw.
  std::vector<fs::path> all_notes, conf_notes;
  // Floor inputs: every note file of every conference for the listing, and only the first
  // conference's notes for the single-conference request.
  for (const auto& c : generated)
    for (const auto& n : c.notes) all_notes.push_back(vault / c.slug / "notes" / n);
  for (const auto& n : generated.front().notes) conf_notes.push_back(vault / generated.front().slug / "notes" / n);

  // A non-200 response aborts the whole run rather than timing an error path.
  auto list = sample(30, [&] {
    if (server.get("/api/conferences").status != 200) std::abort();
  });
  auto list_floor = sample(30, [&] { read_raw(all_notes); });
  // The ratio divides server time by the time to read the same files raw, both taken in this run,
  // so it compares against the machine it runs on; 3 ms against 1.5 ms prints 2.00x.
  rows.push_back({"GET /api/conferences median", fmt(percentile(list, 0.5), "ms"), fmt(percentile(list_floor, 0.5), "ms"),
                  fmt_ratio(percentile(list, 0.5) / percentile(list_floor, 0.5)), "< 2x"});
  rows.push_back({"GET /api/conferences p95", fmt(percentile(list, 0.95), "ms"), fmt(percentile(list_floor, 0.95), "ms"),
                  fmt_ratio(percentile(list, 0.95) / percentile(list_floor, 0.95)), ""});

  std::string slug = generated.front().slug;
  auto one = sample(100, [&] {
    if (server.get("/api/conference?slug=" + slug).status != 200) std::abort();
  });
  auto one_floor = sample(100, [&] { read_raw(conf_notes); });
  rows.push_back({"GET /api/conference median", fmt(percentile(one, 0.5), "ms"), fmt(percentile(one_floor, 0.5), "ms"),
                  fmt_ratio(percentile(one, 0.5) / percentile(one_floor, 0.5)), "< 2x"});
  rows.push_back({"GET /api/conference p95", fmt(percentile(one, 0.95), "ms"), fmt(percentile(one_floor, 0.95), "ms"),
                  fmt_ratio(percentile(one, 0.95) / percentile(one_floor, 0.95)), ""});
  rows.push_back({"RSS after listing", std::to_string(rss_kb(server.pid())) + " kB", "", "", ""});

  // Saving a 50 KB note vs. writing the same bytes to a temporary file and renaming it.
  std::string note = generated.front().notes.front();
  fs::path note_file = vault / slug / "notes" / note;
  // Seed 4242 gives the same 50 KB note on every run. Only its Human notes and Transcript sections
  // go into the request body.
  std::string big = bench::generated_note(4242, 50 * 1024);
  auto parsed = parse_note(big);
  std::string put_body = json{{"sections", {{"Human notes", parsed.sections["Human notes"]},
                                            {"Transcript", parsed.sections["Transcript"]}}}}
                             .dump();
  auto put = sample(200, [&] {
    if (server.put("/api/note?slug=" + slug + "&file=" + note, put_body).status != 200) std::abort();
  });
  // The floor writes back exactly the bytes the server left on disk, so both sides write a file of
  // the same size through the same write-and-rename.
  std::string written = read_file(note_file);
  fs::path floor_target = tmp.path / "floor.md";
  auto put_floor = sample(200, [&] { atomic_write(floor_target, written); });
  rows.push_back({"PUT /api/note 50 KB median", fmt(percentile(put, 0.5), "ms"), fmt(percentile(put_floor, 0.5), "ms"),
                  fmt_ratio(percentile(put, 0.5) / percentile(put_floor, 0.5)), ""});
  rows.push_back({"PUT /api/note 50 KB p99", fmt(percentile(put, 0.99), "ms"), fmt(percentile(put_floor, 0.99), "ms"),
                  fmt_ratio(percentile(put, 0.99) / percentile(put_floor, 0.99)), "< 3x"});

  // Concurrency: one client per user-writable section of one note, 10 seconds.
  const std::vector<std::string> owned = {"Human notes", "Transcript", "Actions", "Links", "Scratchpad", "Private"};
  // The last note of the first conference; it differs from the note used by the save benchmark
  // unless that conference has only one session.
  std::string target = generated.front().notes.back();
  std::atomic<bool> stop{false};
  std::atomic<long> requests{0};
  // last[i] is written only by client i and read only after every join, so it needs no lock. It
  // holds the last value the server acknowledged with 200.
  std::vector<std::string> last(owned.size());
  std::vector<std::thread> clients;
  for (std::size_t i = 0; i < owned.size(); ++i)
    clients.emplace_back([&, i] {
      for (long n = 0; !stop; ++n) {
        // The counter makes each value unique, so a section left at any earlier value shows up as
        // a lost write.
        std::string value = owned[i] + " value " + std::to_string(n);
        auto r = server.put("/api/note?slug=" + slug + "&file=" + target,
                            json{{"sections", {{owned[i], value}}}}.dump());
        if (r.status != 200) std::abort();
        last[i] = value;
        ++requests;
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(10));
  // Clients check stop only between requests, so each finishes its request in flight before
  // leaving the loop.
  stop = true;
  for (auto& t : clients) t.join();
  auto final_note = parse_note(read_file(vault / slug / "notes" / target));
  bool all_kept = true;
  // Each section must equal the last value its client saw acknowledged. Any mismatch turns the row
  // into LOST A VALUE and the exit code into 1.
  for (std::size_t i = 0; i < owned.size(); ++i) all_kept &= final_note.sections[owned[i]] == last[i];
  // requests/10 is the integer average over the 10 seconds slept.
  rows.push_back({"concurrent saves, " + std::to_string(owned.size()) + " clients",
                  std::to_string(requests / 10) + " req/s", "", "", all_kept ? "every last value on disk: yes" : "LOST A VALUE"});

  // Link harvesting on 1 MB of Human notes.
  std::string mb;
  while (mb.size() < (1u << 20)) mb += parsed.sections["Human notes"];
  // Repeats the Human notes text, then cuts it at exactly 1 MiB, so throughput divides by a fixed
  // size.
  mb.resize(1u << 20);
  auto harvest = sample(5, [&] { (void)merge_links_into_section(mb, std::string()); });
  // Throughput comes from the median of 5 runs: 20 ms per MiB gives 1/(20/1000) = 50 MB/s.
  rows.push_back({"link harvest 1 MB", fmt(1.0 / (percentile(harvest, 0.5) / 1000.0), "MB/s"), "", "", ""});

  std::printf("\n%-36s %-18s %-14s %-8s %s\n", "benchmark", "measured", "floor", "ratio", "target");
  for (const auto& r : rows)
    std::printf("%-36s %-18s %-14s %-8s %s\n", r.what.c_str(), r.measured.c_str(), r.floor.c_str(), r.ratio.c_str(),
                r.target.c_str());
  // Only the concurrency check sets the exit code; slow timings still exit 0.
  return all_kept ? 0 : 1;
}
