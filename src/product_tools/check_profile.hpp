#pragma once
// `packdeck check-profile`: checks a product build (profile, packaged assets, scenes) before it
// ships, and reports every problem on a line of its own naming the field or file and the rule.
#include <iosfwd>
#include <string>
#include <vector>

#include "host/bundled_product.hpp"

namespace tools {

struct CheckInputs {
    std::string profile, assets, scenes;
    std::string strings = automation::bundled_product().strings;  // the product's text table
};

struct CheckReport {
    std::vector<std::string> problems;  // "WHERE: rule", in a stable order
    std::vector<std::string> warnings;  // "WHERE: note": works today, but is worth changing
    std::string unreadable;             // set when an input could not be read at all
};

CheckReport check_product(const CheckInputs& inputs);

// Prints the report; returns 0 when clean, 1 with problems, 2 when an input is unreadable.
int run_check_profile(const CheckInputs& inputs, std::ostream& out, std::ostream& err);

}  // namespace tools
