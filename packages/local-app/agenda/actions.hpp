#pragma once
// The roll-up of every open and done action item of a conference: the
// inbox first, then each notable session's note in agenda order.
#include <string>

#include "platform/json.hpp"

namespace marquill {

// {open, total, sessions: [{note, title, time, open, total, items[, inbox]}]}
// with only the sources that hold items; null when the conference has no
// agenda (or an empty one). Files the debrief's items into the inbox first;
// a failure of that filing never fails the roll-up. Session times are the
// raw agenda times, not shifted by the schedule offset.
json actions_payload(const std::string& slug);

}  // namespace marquill
