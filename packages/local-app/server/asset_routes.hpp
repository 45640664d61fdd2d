#pragma once
// Files attached to notes: fetching them, and uploading pasted images.
#include <cstddef>

#include "http/request.hpp"

namespace marquill {

// Uploads carry whole photos and screen recordings as Base64 in JSON.
inline constexpr std::size_t ASSET_BODY_LIMIT = 384u << 20;

// GET /assets?slug=&path=: any file below the conference's notes folder.
Response get_asset(const Request& request);
// POST /api/asset?slug=&file=: stores {data, filename} in the note's
// attachment folder under a free name and answers its Markdown and URL.
Response post_asset(const Request& request);

// The upload's file name: every character but ASCII letters, digits, ".",
// "_" and "-" becomes "-"; "img.png" when empty; ".png" added without a dot.
std::string sanitize_upload_name(const std::string& proposed);

}  // namespace marquill
