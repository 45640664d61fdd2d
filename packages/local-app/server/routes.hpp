#pragma once
#include <vector>

#include "http/route.hpp"

namespace marquill {

// Every route the server answers, in matching order within each method.
const std::vector<Route>& route_table();

}  // namespace marquill
