#pragma once
// The browser UI's files from STATIC_DIR, and the content-type table.
#include <string>

#include "http/request.hpp"

namespace marquill {

// Content type by the last extension exactly as written (case-sensitive);
// anything else is application/octet-stream.
std::string mime_type(const std::string& file_name);

// GET of any path no route takes.
Response serve_static(const Request& request);
// GET /favicon.ico: 204 with no content headers.
Response favicon(const Request& request);

}  // namespace marquill
