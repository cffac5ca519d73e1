#pragma once
#include <string>

#include "engine/component.hpp"

namespace automation {

// Invokes an operation by name on a component as a bound button would, with an argument as
// written (a node path or name, or a number). Throws std::invalid_argument naming what is wrong.
void invoke_operation(engine::Component& target, const std::string& operation, const std::string& argument);

}  // namespace automation
