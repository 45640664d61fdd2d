/*
 * Handles schedule-offset changes. It checks the body, settles which conference is meant, and
 * passes the raw offset fields to set_conference_schedule. The exception type that function throws
 * picks the status code: 409, 404 or 400.
 */
#include "server/schedule_routes.hpp"

#include "agenda/schedule.hpp"
#include "platform/errors.hpp"

namespace marquill {

namespace {

// A missing key gives JSON null, so the schedule call sees an absent field and a null field alike.
json field(const json& body, const char* key) {
  auto it = body.find(key);
  return it == body.end() ? json() : *it;
}

}  // namespace

Response post_conference_schedule(const Request& req) {
  std::string error;
  const auto parsed = req.json_object_body(error);
  if (!parsed) return Response::error(error, 400);
  const json& body = *parsed;

  std::string slug = req.query("slug");
  const json given = field(body, "slug");
  // An empty slug string in the body keeps the query's slug; for example, a body slug "" with
  // ?slug=x uses x. A slug that is neither a string nor null is refused.
  if (given.is_string()) {
    if (!given.get_ref<const std::string&>().empty()) slug = given.get<std::string>();
  } else if (!given.is_null()) {
    return Response::error("slug must be a string.", 400);
  }

  try {
    return Response::json_body(set_conference_schedule(slug, field(body, "offset_minutes"),
                                                       field(body, "expected_offset"),
                                                       field(body, "expected_revision")));
  } catch (const ScheduleConflict& e) {
    return Response::error(e.what(), 409);
  } catch (const NotFound& e) {
    return Response::error(e.what(), 404);
  } catch (const ValueError& e) {
    return Response::error(e.what(), 400);
  } catch (const json::exception& e) {
    // A value of the wrong kind inside the stored agenda.
    return Response::error(e.what(), 400);
  }
}

}  // namespace marquill
