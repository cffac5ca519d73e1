#pragma once
// Files of the product the page leaves out of its first download and fetches when first needed
// (the add-on packages, the skin pack, wallpapers and the add-ons' big pictures). The page checks
// each against the size and digest the site build wrote down, and keeps it for offline starts.
#include <cstdint>
#include <functional>
#include <string>

namespace platform::web {

// The bytes of a fetch so far, of its whole size.
using FetchBytes = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Asks the page for `path` (a file of the packed product) when it is one it fetches: true when
// it is on its way, and `then` runs once it has come or failed (`bytes`, when given, hears of its
// bytes meanwhile); false (and both dropped) when the page does not fetch it, or it failed a
// moment ago, unless `again` (the user asked again) fetches that afresh.
bool fetch_file(const std::string& path, std::function<void()> then, FetchBytes bytes = {}, bool again = false);

// Runs after each arrival (the drawing looks for its pictures again). One for the process.
void on_file_arrived(std::function<void()> arrived);

}  // namespace platform::web
