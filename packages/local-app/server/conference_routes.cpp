/*
 * Reads agenda manifests from request bodies, validates them and creates conferences; it also
 * lists conferences and returns one conference's programme. Both POST routes first pass the body
 * through decode_agenda, which turns a parse or value failure into an error string instead of an
 * exception. They then pass it through conference_preview, whose ok flag picks 200 or 422.
 * Creation writes the preview's manifest rather than the raw request, and answers 201 with the
 * preview's summary and warnings.
 */
#include "server/conference_routes.hpp"

#include <system_error>

#include "agenda/agenda_manifest.hpp"
#include "agenda/conference_creation.hpp"
#include "platform/errors.hpp"
#include "vault/listings.hpp"

namespace marquill {

namespace {

// The manifest a request carries, or the reason it cannot be read.
struct Decoded {
  // Left empty when error is set.
  json manifest;
  // Empty on success. The callers test only whether this is non-empty.
  std::string error;
};

// Both kinds of failure get the same "invalid agenda JSON: " prefix, so a malformed body and a
// payload that parse_agenda_payload rejects reach the client in one message shape.
Decoded decode_agenda(const Request& request) {
  try {
    return {parse_agenda_payload(request.json_body()), {}};
  } catch (const json::parse_error& e) {
    return {{}, "invalid agenda JSON: " + json_error_reason(e)};
  } catch (const ValueError& e) {
    return {{}, std::string("invalid agenda JSON: ") + e.what()};
  }
}

}  // namespace

Response get_conferences(const Request&) { return Response::json_body(conferences_payload()); }

Response get_conference(const Request& request) {
  json payload = conference_payload(request.query("slug"));
  if (payload.is_null()) return Response::error("not found", 404);
  return Response::json_body(payload);
}

Response post_conference_validate(const Request& request) {
  const Decoded decoded = decode_agenda(request);
  // The failure body copies the keys of a preview (ok, schema_version, manifest, errors, warnings,
  // summary), with the decode error as the only entry in errors. A validate client can then read
  // both answers the same way.
  if (!decoded.error.empty()) {
    json body = json::object();
    body["ok"] = false;
    body["schema_version"] = SCHEMA_VERSION;
    body["manifest"] = json::object();
    body["errors"] = json::array({decoded.error});
    body["warnings"] = json::array();
    body["summary"] = json::object();
    return Response::json_body(body, 400);
  }
  json preview = conference_preview(decoded.manifest);
  // preview["ok"] must hold a boolean, because get<bool> throws on anything else.
  const int status = preview["ok"].get<bool>() ? 200 : 422;
  return Response::json_body(preview, status);
}

Response post_conferences(const Request& request) {
  const Decoded decoded = decode_agenda(request);
  // Unlike validate, a decode failure here answers only ok and error.
  if (!decoded.error.empty()) return Response::json_body(json{{"ok", false}, {"error", decoded.error}}, 400);

  json preview = conference_preview(decoded.manifest);
  if (!preview["ok"].get<bool>()) return Response::json_body(preview, 422);

  std::string message;
  try {
    // preview["manifest"] is passed, not decoded.manifest, so what gets written is the form
    // conference_preview produced.
    message = create_conference(preview["manifest"]);
  } catch (const ValueError& e) {
    // A ValueError from creation answers the whole preview with ok turned false and the error text
    // added, still as 422.
    preview["ok"] = false;
    preview["error"] = e.what();
    return Response::json_body(preview, 422);
  } catch (const std::system_error& e) {
    // The file system refused a write (no space, no permission). Creation is
    // not transactional: what was written before stays.
    return Response::json_body(json{{"ok", false}, {"error", std::string("could not write the conference: ") +
                                                                 e.code().message()}},
                               500);
  }

  json body = json::object();
  body["ok"] = true;
  body["message"] = message;
  // The slug is lifted out of the summary to the top level of the answer.
  body["slug"] = preview["summary"]["slug"];
  body["summary"] = preview["summary"];
  body["warnings"] = preview["warnings"];
  return Response::json_body(body, 201);
}

}  // namespace marquill
