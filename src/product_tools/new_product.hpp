#pragma once
// `packdeck new-product`: a product build (profile, text table, the bundled screen design and
// the assets) made from a folder of the packs it ships, and what was taken from where.
#include <iosfwd>
#include <string>

#include "host/bundled_product.hpp"

namespace tools {

struct NewProductInputs {
    std::string from, id, out;
    // What the packs cannot give; empty takes the sample product's value.
    std::string name, account, policy_url, ad_key;
    std::string button_color, down_color, progress_color, title_color;
    automation::ProductPaths sample = automation::bundled_product();
};

// Writes the product into `out` whole, or nothing. Returns 0 when written and it passes
// check-profile, 1 when written with problems check-profile names (gaps the packs leave), 2
// (with the message on `err`, naming the file) when the input cannot make a product.
int run_new_product(const NewProductInputs& inputs, std::ostream& out, std::ostream& err);

}  // namespace tools
