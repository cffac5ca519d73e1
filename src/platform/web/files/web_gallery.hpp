#pragma once
// The browser's gallery: a picture goes to the share sheet (where the user picks Photos or the
// gallery) when the browser shares files, else it is downloaded under its name. Either way it
// leaves the page: there is no album folder to look into.
#include "platform/gallery.hpp"

namespace platform::web {

class WebGallery : public Gallery {
public:
    bool save_image(const std::vector<std::uint8_t>& bytes, const std::string& album,
                    const std::string& file_name) override;
    SavedTo saved_to() const override { return m_saved_to; }

private:
    SavedTo m_saved_to = SavedTo::Downloads;
};

}  // namespace platform::web
