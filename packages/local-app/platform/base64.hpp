#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace marquill {

// Standard Base64 decoding that skips characters outside the alphabet (line
// breaks, blanks) and tolerates missing padding; nullopt when what remains
// cannot be decoded (a dangling single character).
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

}  // namespace marquill
