#pragma once
// How the local ad network behaves, from `--ads key=value,...`, so every path (no fill,
// failures, consent zones) can be tried on purpose.
#include <stdexcept>
#include <string>

#include "platform/ad_network.hpp"

namespace platform::local_ads {

enum class ConsentRequestOutcome { Ok, Fail, FailEmpty };  // fail-empty: no failure object
enum class Fill { Fill, NoFill, ShowFail };

struct AdOptions {
    ConsentZone zone = ConsentZone::None;
    ConsentRequestOutcome consent_request = ConsentRequestOutcome::Ok;
    int consent_fail_code = 0;  // with Fail
    bool form_ok = true;
    // The user's answer is kept in private storage across runs; false forgets it at start.
    bool keep_consent_record = true;
    Fill interstitial = Fill::Fill;
    Fill rewarded = Fill::Fill;
    Fill banner = Fill::Fill;  // Fill or NoFill
    double load_seconds = 1.0;          // latency of every load and of the consent requests
    double video_seconds = 5.0;         // a rewarded video's length
    double interstitial_seconds = 0.0;  // until an interstitial offers its close button
};

// A malformed list: the message names the key (or the entry) at fault.
class AdOptionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every key parse_ad_options takes, as the help and its errors list them.
inline constexpr const char* kAdOptionKeys =
    "consent, consent-request, form, consent-record, interstitial, rewarded, banner, load-seconds, video-seconds, "
    "interstitial-seconds";

// "" gives the defaults. Later keys win over earlier ones.
AdOptions parse_ad_options(const std::string& list);

}  // namespace platform::local_ads
