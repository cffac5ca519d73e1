#pragma once
// One delivery of a package to the game: the packaged asset streams into a temporary file beside
// its copy in the persistent-data directory and replaces the copy only when complete, then the
// copy's path goes to `open`. A failed or cut-off write keeps the earlier copy, opens nothing and
// calls `failed` (when given) after the log line.
#include <functional>
#include <string>

#include "engine/sequence.hpp"

namespace install {

engine::Sequence deliver(std::string file_name, std::function<void(const std::string&)> open,
                         std::function<void()> failed = {});

}  // namespace install
