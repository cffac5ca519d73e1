#pragma once
// The picture gallery on the desktop: a folder per album under the gallery root.
#include <set>
#include <string>
#include <vector>

#include "platform/gallery.hpp"

namespace platform::desktop {

// The gallery root: `given` (--gallery-dir) when set, else $XDG_PICTURES_DIR, else ~/Pictures.
std::string gallery_root(const std::string& given);

class DesktopGallery : public Gallery {
public:
    explicit DesktopGallery(std::string root) : m_root(std::move(root)) {}
    const std::string& root() const { return m_root; }

    // Written atomically and flushed (the file, then its album) before it returns true; an
    // existing picture is never replaced: the new one takes "name (1).png", "name (2).png", ...
    // Failures go to the log and return false.
    bool save_image(const std::vector<std::uint8_t>& bytes, const std::string& album,
                    const std::string& file_name) override;

    // Where the last save landed ("" when it failed).
    const std::string& last_saved() const { return m_last; }

private:
    std::string m_root;
    std::string m_last;
    std::set<std::string> m_swept;  // albums swept of what killed saves left, in this run
};

}  // namespace platform::desktop
