#pragma once
// The conference documents and the actions roll-up over HTTP:
// GET and PUT /api/conf-doc, GET /api/actions.
#include "http/request.hpp"

namespace marquill {

// ?slug=S: 200 {status, brief, debrief, brief_mtime, debrief_mtime}, or 404
// when the conference has no agenda.
Response get_conf_doc(const Request& req);

// ?slug=S&name=BRIEF.md|DEBRIEF.md, body {text, mtime}: 200 {ok, mtime};
// 409 {error: "stale", mtime, text} when the document changed since `mtime`;
// 404 for an unknown conference or document; 400 for a body that is not a
// JSON object, a text that is not a string or an mtime that is not a number.
Response put_conf_doc(const Request& req);

// ?slug=S: 200 with the roll-up, or 404.
Response get_actions(const Request& req);

}  // namespace marquill
