// Script lines about files: what the app wrote into its data folder or the gallery, and what
// it handed to the content opener.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "host/host.hpp"
#include "engine/echo.hpp"
#include "automation/script.hpp"
#include "engine/path.hpp"
#include "platform/hand_off.hpp"

namespace automation {
namespace {

// A path quoted in a message: its own folder and the script's word, not a pasted megabyte.
constexpr std::size_t kPathEcho = 300;

namespace fs = std::filesystem;

// data:NAME or gallery:ALBUM/NAME; "" when well formed, else why not.
std::string check_place(const std::string& place, bool gallery_allowed) {
    if (place.rfind("data:", 0) == 0)
        return engine::is_bare_file_name(place.substr(5)) ? "" : "data: takes a bare file name";
    if (gallery_allowed && place.rfind("gallery:", 0) == 0) {
        const std::string rest = place.substr(8);
        const auto slash = rest.find('/');
        if (slash == std::string::npos || !engine::is_bare_file_name(rest.substr(0, slash)) ||
            !engine::is_bare_file_name(rest.substr(slash + 1)))
            return "gallery: takes ALBUM/NAME";
        return "";
    }
    return gallery_allowed ? "write data:NAME or gallery:ALBUM/NAME" : "write data:NAME";
}

fs::path resolve(Host& host, const std::string& place) {
    if (place.rfind("data:", 0) == 0) return fs::path(host.system().persistent_data_dir()) / place.substr(5);
    return fs::path(host.gallery_dir()) / place.substr(8);
}

// Where two files first differ, read a block at a time (a delivery may be hundreds of MiB):
// -1 when they are the same, -2 when one cannot be read.
long long first_difference(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return -2;
    constexpr std::size_t kBlock = 16 * 1024;
    std::vector<char> ba(kBlock), bb(kBlock);
    for (long long at = 0;;) {
        fa.read(ba.data(), kBlock);
        fb.read(bb.data(), kBlock);
        if (fa.bad() || fb.bad()) return -2;
        const std::size_t na = static_cast<std::size_t>(fa.gcount()), nb = static_cast<std::size_t>(fb.gcount());
        const std::size_t n = std::min(na, nb);
        const auto diff = std::mismatch(ba.begin(), ba.begin() + static_cast<long>(n), bb.begin());
        if (diff.first != ba.begin() + static_cast<long>(n)) return at + (diff.first - ba.begin());
        if (na != nb) return at + static_cast<long long>(n);
        if (na == 0) return -1;
        at += static_cast<long long>(n);
    }
}

std::string validate_file(const Words& a) {
    if (auto why = check_place(a[0], true); !why.empty()) return why;
    if (a.size() == 1) return "";
    if (a.size() != 3 || a[1] != "same-as") return "write expect file PLACE [same-as ASSET]";
    return engine::is_bare_file_name(a[2]) ? "" : "same-as takes a bare asset name";
}

std::string expect_file(Host& host, const Words& a) {
    if (a[0].rfind("gallery:", 0) == 0 && host.gallery_dir().empty())
        return "this device keeps no gallery folder: its pictures leave as shares or downloads";
    const fs::path p = resolve(host, a[0]);
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return "no file " + engine::echo(p.string(), kPathEcho);
    if (a.size() == 1) return "";
    const fs::path asset = fs::path(host.system().assets_location()) / a[2];
    if (!fs::is_regular_file(asset, ec) || !std::ifstream(asset, std::ios::binary)) return "cannot read the asset " + asset.string();
    const long long at = first_difference(p, asset);
    if (at == -2) return "cannot read " + engine::echo(p.string(), kPathEcho);
    if (at == -1) return "";
    const auto got = fs::file_size(p, ec), want = fs::file_size(asset, ec);
    return engine::echo(p.string(), kPathEcho) + " (" + std::to_string(got) + " bytes) differs from " + asset.string() + " (" +
           std::to_string(want) + " bytes) from byte " + std::to_string(at);
}

std::string expect_opened(Host& host, const Words& a) {
    const std::string want = (fs::path(host.system().persistent_data_dir()) / a[0].substr(5)).string();
    for (const auto& opened : host.opened_files())
        if (opened == want) return "";
    std::string asked;
    for (const auto& opened : host.opened_files()) asked += (asked.empty() ? "" : ", ") + opened;
    return "the content opener was not asked to open " + engine::echo(want, kPathEcho) + (asked.empty() ? " (nothing was)" : " (only " + asked + ")");
}

// The device's answer to the next hand-offs, so each outcome can be seen and shown.
const std::map<std::string, platform::HandOff> kOpenerAnswers = {
    {"handed-over", platform::HandOff::HandedOver},
    {"no-application", platform::HandOff::NoApplication},
    {"failed", platform::HandOff::Failed},
    {"downloaded", platform::HandOff::Downloaded},
};

std::string validate_opener(const Words& a) {
    if (!kOpenerAnswers.count(a[0]))
        return "write opener answers handed-over|no-application|failed|downloaded";
    return "";
}

std::string opener_cmd(Host& host, const Words& a) {
    host.set_opener_answer(kOpenerAnswers.at(a[0]));
    return "";
}

AUTOMATION_COMMAND(opener_answers, {"opener answers", 1, 1, validate_opener, opener_cmd});
AUTOMATION_COMMAND(expect_file, {"expect file", 1, 3, validate_file, expect_file});
AUTOMATION_COMMAND(expect_opened, {"expect opened", 1, 1,
                                   [](const Words& a) { return check_place(a[0], false); }, expect_opened});

}  // namespace
}  // namespace automation
