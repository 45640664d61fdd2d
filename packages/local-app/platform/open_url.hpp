#pragma once
#include <string>

namespace marquill {

// Opens an address in the user's default browser with xdg-open (argument
// vector, no shell). Returns false when it could not be started; never throws.
bool open_in_browser(const std::string& url);

}  // namespace marquill
