#pragma once
// The device's own words: the local ad network's screens and the desktop's notices. They belong
// to the device, not to the product, so they live here rather than in the product's text table;
// the language is chosen by the app's rule from the same system language.
#include <string>

#include "profile/language.hpp"

namespace automation {

enum class DeviceText {
    PrivacyTitle, PrivacyChoicesTitle, PrivacyBody, PrivacyChoicesBody, Accept, Reject, DoNotShare,
    RewardedVideo, Advertisement, TestVideo, TestAd, RewardEarned, SecondsLeft, Close, CloseIn,
    BannerTag, TestBanner, LinkCopied, LinkNotCopied, StorageNotKept,
};

// The text in `language`; "{n}" in it stands for a number (device_text_n fills it in).
const char* device_text(DeviceText text, Language language);
std::string device_text_n(DeviceText text, Language language, const std::string& n);

}  // namespace automation
