#pragma once
// The add-on's package, fetched while its install fill runs on a device that fetches its big
// files when first needed (the web app): the fill never runs ahead of the bytes that have come,
// the install panel says how many have, and a fetch that failed is offered again. Elsewhere the
// package is at hand and the fill runs as it always did. One fetch for the app at a time.
#include <memory>
#include <string>

#include "platform/assets.hpp"
#include "profile/language.hpp"

namespace install {

class PackageFetch {
public:
    // Fetches the package `file_name` of the packaged assets (again after a failure).
    static void start(const std::string& file_name);
    // The fetch that failed, started afresh: false when none had failed.
    static bool retry();

    // How far a fill may go: the share of the bytes fetched, 1 once the package is at hand (or
    // when none is fetched).
    static float allowed();
    static bool fetching();
    static bool failed();
    // The bytes of the fetch on its way.
    static platform::FetchProgress progress();

    static void reset_statics();

private:
    static inline std::string s_file_name;
    static inline std::shared_ptr<platform::AssetRequest> s_request;
};

// The panel's line for a fetch on its way, in `language`: the text table's "install.fetching"
// with the bytes fetched and the whole in the whole's unit ("31 of 64 KB", "1,2 of 3,4 MB").
std::string fetching_line(platform::FetchProgress progress, Language language);

}  // namespace install
