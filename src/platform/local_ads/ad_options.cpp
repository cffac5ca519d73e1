#include "platform/local_ads/ad_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/echo.hpp"

namespace platform::local_ads {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

[[noreturn]] void bad(std::string_view key, std::string_view value, std::string_view want) {
    throw AdOptionsError("--ads " + engine::echo(key) + ": \"" + engine::echo(value) + "\" is not " +
                         std::string(want));
}

Fill parse_fill(std::string_view key, std::string_view v, bool show_fail_allowed) {
    if (v == "fill") return Fill::Fill;
    if (v == "nofill") return Fill::NoFill;
    if (v == "showfail" && show_fail_allowed) return Fill::ShowFail;
    bad(key, v, show_fail_allowed ? "fill, nofill or showfail" : "fill or nofill");
}

// Seconds: a plain non-negative decimal number, at most an hour.
double parse_seconds(std::string_view key, std::string_view v) {
    double out = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || !std::isfinite(out) || out < 0 ||
        out > 3600)
        bad(key, v, "a number of seconds from 0 to 3600");
    return out;
}

void apply(AdOptions& o, std::string_view key, std::string_view v) {
    if (key == "consent") {
        if (v == "none") o.zone = ConsentZone::None;
        else if (v == "gdpr") o.zone = ConsentZone::Gdpr;
        else if (v == "ccpa") o.zone = ConsentZone::Ccpa;
        else if (v == "unknown") o.zone = ConsentZone::Unknown;
        else bad(key, v, "none, gdpr, ccpa or unknown");
    } else if (key == "consent-request") {
        if (v == "ok") {
            o.consent_request = ConsentRequestOutcome::Ok;
        } else if (v == "fail-empty") {
            o.consent_request = ConsentRequestOutcome::FailEmpty;
        } else if (v.starts_with("fail:")) {
            const std::string_view digits = v.substr(5);
            int code = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || code < 0)
                bad(key, v, "ok, fail:CODE (CODE a whole number from 0) or fail-empty");
            o.consent_request = ConsentRequestOutcome::Fail;
            o.consent_fail_code = code;
        } else {
            bad(key, v, "ok, fail:CODE or fail-empty");
        }
    } else if (key == "form") {
        if (v == "ok") o.form_ok = true;
        else if (v == "fail") o.form_ok = false;
        else bad(key, v, "ok or fail");
    } else if (key == "consent-record") {
        if (v == "keep") o.keep_consent_record = true;
        else if (v == "forget") o.keep_consent_record = false;
        else bad(key, v, "keep or forget");
    } else if (key == "interstitial") {
        o.interstitial = parse_fill(key, v, true);
    } else if (key == "rewarded") {
        o.rewarded = parse_fill(key, v, true);
    } else if (key == "banner") {
        o.banner = parse_fill(key, v, false);
    } else if (key == "load-seconds") {
        o.load_seconds = parse_seconds(key, v);
    } else if (key == "video-seconds") {
        o.video_seconds = parse_seconds(key, v);
    } else if (key == "interstitial-seconds") {
        o.interstitial_seconds = parse_seconds(key, v);
    } else {
        throw AdOptionsError("--ads: unknown key \"" + engine::echo(key) + "\" (keys: " + kAdOptionKeys + ")");
    }
}

}  // namespace

AdOptions parse_ad_options(const std::string& list) {
    AdOptions o;
    if (trim(list).empty()) return o;
    std::string_view rest = list;
    std::vector<std::string_view> given;
    while (true) {
        const auto comma = rest.find(',');
        const std::string_view entry = trim(rest.substr(0, comma));
        if (entry.empty()) throw AdOptionsError("--ads: an empty entry in \"" + engine::echo(list) + "\"");
        const auto eq = entry.find('=');
        if (eq == std::string_view::npos)
            throw AdOptionsError("--ads: \"" + engine::echo(entry) + "\" is not key=value");
        const std::string_view key = trim(entry.substr(0, eq));
        // A key given twice is a mistake either way it would be read: the first or the last.
        if (std::find(given.begin(), given.end(), key) != given.end())
            throw AdOptionsError("--ads: the key \"" + engine::echo(key) + "\" is given twice");
        apply(o, key, trim(entry.substr(eq + 1)));
        given.push_back(key);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return o;
}

}  // namespace platform::local_ads
