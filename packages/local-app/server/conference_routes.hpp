#pragma once
// Handlers of the conference list, the programme of one conference, and
// the agenda validation and conference creation routes.
#include "http/request.hpp"

namespace marquill {

Response get_conferences(const Request& request);        // GET /api/conferences
Response get_conference(const Request& request);         // GET /api/conference?slug=
Response post_conference_validate(const Request& request);  // POST /api/conference/validate
Response post_conferences(const Request& request);       // POST /api/conferences

}  // namespace marquill
