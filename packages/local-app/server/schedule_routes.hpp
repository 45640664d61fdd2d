#pragma once
// POST /api/conference/schedule: the schedule offset of a conference.
#include "http/request.hpp"

namespace marquill {

// Body {slug, offset_minutes, expected_offset[, expected_revision]} (slug
// falls back to the query). 200 with the conference payload; 409 for a
// stale view; 404 "Conference not found."; 400 with the failure's text for
// any bad value, including a body that is not a JSON object.
Response post_conference_schedule(const Request& req);

}  // namespace marquill
