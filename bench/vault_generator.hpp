#pragma once
// A deterministic benchmark vault: N conferences of M sessions, each with a
// realistic note (a few KB of Markdown with links, actions and a transcript
// paragraph). The same arguments always give the same bytes.
#include <filesystem>
#include <string>
#include <vector>

namespace marquill::bench {

struct GeneratedConference {
  std::string slug;
  std::vector<std::string> notes;  // note file names
};

using GeneratedVault = std::vector<GeneratedConference>;

GeneratedVault generate_vault(const std::filesystem::path& vault, int conferences, int sessions);

// A note of about `bytes` bytes in the vault's note format.
std::string generated_note(unsigned seed, std::size_t bytes);

}  // namespace marquill::bench
