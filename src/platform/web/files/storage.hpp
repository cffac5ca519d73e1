#pragma once
// Private storage in the browser: a folder of the page's file system kept in IndexedDB.
#include <functional>
#include <string>
#include <vector>

namespace platform::web {

// Mounts `dir` and loads what an earlier visit kept of the files named `kept` (the app's own
// small state: nothing else there is stored); `done(ok)` runs once loaded.
void mount_storage(const std::string& dir, const std::vector<std::string>& kept, void (*done)(int ok));

// Writes storage back to IndexedDB when a file of it changed since the last write-back.
void flush_storage_if_changed();

// A write-back the browser refused (a full quota): `on_failure` hears why.
void set_storage_failure_handler(std::function<void(const std::string&)> on_failure);

// Another tab of the page kept a newer copy of a kept file, now in place here: `on_change`
// hears its name.
void set_storage_change_handler(std::function<void(const std::string&)> on_change);

}  // namespace platform::web
