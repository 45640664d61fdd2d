/*
 * Writes a benchmark vault to disk, with one folder per conference named by a date and an index,
 * each holding agenda.json and one Markdown note per session. Note text is drawn from a fixed word
 * list by an mt19937 seeded per session with c*1000+e, so the same arguments produce the same
 * bytes. generate_vault returns each conference's slug and note file names in creation order,
 * which lets the benchmark find files without reading the agenda back.
 */
#include "vault_generator.hpp"

#include <cstdio>
#include <random>

#include "platform/files.hpp"
#include "platform/json.hpp"
#include "vault/note_format.hpp"

namespace marquill::bench {

namespace {

const char* WORDS[] = {"latency", "cache", "rollout", "schema", "queue", "retry", "budget", "tracing",
                       "vector", "index", "shard", "policy", "review", "incident", "partner", "roadmap",
                       "hiring", "pricing", "edge", "compiler", "storage", "model", "agent", "eval"};

// Draws words uniformly from WORDS and capitalises the first letter by ASCII shift, which works
// because every word starts with a lowercase letter. Callers pass a positive word count.
std::string sentence(std::mt19937& rng, int words) {
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += WORDS[rng() % (sizeof WORDS / sizeof *WORDS)];
  }
  s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s + ".";
}

// Zero-pads to two digits: 5 gives "05".
std::string two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::string generated_note(unsigned seed, std::size_t bytes) {
  std::mt19937 rng(seed);
  Sections sections;
  std::string human;
  int para = 0;
  // Fills about 60% of the requested size with Human notes, then 30% with Transcript. Each loop
  // stops only after passing its threshold, so a section overshoots by up to one paragraph or
  // sentence. For bytes=3000 the thresholds are 1800 and 900.
  while (human.size() < bytes * 6 / 10) {
    // Each paragraph carries a URL unique to its seed and paragraph, plus a bare host name that
    // repeats every 7 paragraphs.
    human += sentence(rng, 12) + " See https://example.com/" + std::to_string(seed) + "/" + std::to_string(para) +
             " and docs" + std::to_string(para % 7) + ".example.io for details. " + sentence(rng, 20) + "\n\n";
    ++para;
  }
  sections["Human notes"] = human;
  std::string transcript;
  while (transcript.size() < bytes * 3 / 10) transcript += sentence(rng, 18) + " ";
  sections["Transcript"] = transcript;
  sections["Actions"] = "- [ ] " + sentence(rng, 6) + "\n- [x] " + sentence(rng, 5) + "\n- [ ] " + sentence(rng, 7);
  sections["Links"] = "- https://example.com/" + std::to_string(seed) + "/0";
  FrontMatter fm = {{"title", "Session " + std::to_string(seed)}, {"type", "talk"}, {"room", "Hall A"}};
  return build_note(fm, "Session " + std::to_string(seed), sections);
}

GeneratedVault generate_vault(const std::filesystem::path& vault, int conferences, int sessions) {
  GeneratedVault out;
  std::filesystem::create_directories(vault);
  for (int c = 0; c < conferences; ++c) {
    // day stays within 1..27, so every month has it. c=13 gives 2021-02-14 and the slug
    // 2021-02-14-bench-conf-13.
    int month = 1 + c % 12, day = 1 + c % 27;
    std::string date = std::to_string(2020 + c / 12) + "-" + two(month) + "-" + two(day);
    std::string slug = date + "-bench-conf-" + std::to_string(c);
    auto dir = vault / slug;
    GeneratedConference conf{slug, {}};
    std::filesystem::create_directories(dir / "notes");
    json speakers = json::object();
    for (int s = 0; s < 10; ++s)
      speakers["speaker-" + std::to_string(s)] = {{"name", "Speaker " + std::to_string(s)},
                                                   {"role", "Engineer"},
                                                   {"company", "Company " + std::to_string(s)}};
    json events = json::array();
    for (int e = 0; e < sessions; ++e) {
      // Sessions 0-3 start at 08:00, 4-7 at 08:30, and so on; e=9 starts at 09:00 and ends at
      // 09:25. Once e reaches 128 the hour wraps modulo 24 while the date stays the same.
      int minutes = 8 * 60 + (e / 4) * 30;  // four rooms in parallel, 30-minute slots
      std::string day_date = date;
      std::string start = day_date + "T" + two(minutes / 60 % 24) + ":" + two(minutes % 60) + ":00+01:00";
      std::string end = day_date + "T" + two((minutes + 25) / 60 % 24) + ":" + two((minutes + 25) % 60) + ":00+01:00";
      std::string id = "session-" + std::to_string(e);
      events.push_back({{"id", id}, {"type", "talk"}, {"title", "Session " + std::to_string(e)},
                        {"description", "About things."}, {"start", start}, {"end", end},
                        {"room", "room-" + std::to_string(e % 4)}, {"track", ""},
                        {"speakers", json::array({"speaker-" + std::to_string(e % 10)})},
                        {"tags", json::array()}, {"links", json::array()}});
      // The note name takes HH and MM from the start text, for example 0900-session-9.md.
      std::string note = start.substr(11, 2) + start.substr(14, 2) + "-" + id + ".md";
      // Seeds c*1000+e stay distinct as long as sessions is at most 1000.
      atomic_write(dir / "notes" / note, generated_note(static_cast<unsigned>(c * 1000 + e), 3000));
      conf.notes.push_back(note);
    }
    json agenda = {{"schema_version", "marquill.agenda.v1"},
                   {"conference", {{"name", "Bench Conf " + std::to_string(c)}, {"date", date},
                                   {"timezone", "Europe/Lisbon"}, {"venue", {{"name", "Venue"}}}}},
                   {"rooms", json::array()}, {"tracks", json::array()}, {"speakers", speakers},
                   {"events", events}, {"sources", json::array()}};
    // agenda.json is written after all of the conference's notes.
    atomic_write(dir / "agenda.json", dump_pretty(agenda));
    out.push_back(std::move(conf));
  }
  return out;
}

}  // namespace marquill::bench
