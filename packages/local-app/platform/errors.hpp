#pragma once
// Domain failure kinds. Routes turn them into statuses; anything else that
// escapes a handler is an unexpected failure (one stderr line, connection
// closed without an answer).
#include <stdexcept>
#include <string>

namespace marquill {

// Bad input: answered 400 (or the status the route names) with the message.
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A schedule change made from a stale view of the conference: answered 409.
// Its text is fixed, whatever the caller believed.
struct ScheduleConflict : ValueError {
  ScheduleConflict() : ValueError("Conference schedule changed. Reload before rescheduling.") {}
};

// Unknown conference, note or document: answered 404.
struct NotFound : std::runtime_error {
  NotFound() : std::runtime_error("not found") {}
  using std::runtime_error::runtime_error;
};

}  // namespace marquill
