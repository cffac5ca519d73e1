#pragma once
// Files of the product the page leaves out of its first download and fetches when first needed
// (the add-on packages, the skin pack, wallpapers and the add-ons' big pictures). The page checks
// each against the size and digest the site build wrote down, and keeps it for offline starts.
#include <functional>
#include <string>

namespace platform::web {

// Asks the page for `path` (a file of the packed product) when it is one it fetches: true when
// it is on its way, and `then` runs once it has come or failed; false (and `then` dropped) when
// the page does not fetch it, or it failed a moment ago.
bool fetch_file(const std::string& path, std::function<void()> then);

// Runs after each arrival (the drawing looks for its pictures again). One for the process.
void on_file_arrived(std::function<void()> arrived);

}  // namespace platform::web
