#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Where the last saved picture went: the gallery itself, or (in a browser) the share sheet, where
// the user picks the gallery, or the downloads.
// ShareSheetAsked: the share sheet is open; what the user did there is said when it closes.
enum class SavedTo { Gallery, ShareSheet, ShareSheetAsked, Downloads };

// Saves image bytes into a named album of the picture gallery. True when the picture is there.
class Gallery {
public:
    virtual ~Gallery() = default;
    virtual SavedTo saved_to() const { return SavedTo::Gallery; }
    virtual bool save_image(const std::vector<std::uint8_t>& bytes, const std::string& album,
                            const std::string& file_name) = 0;
};

}  // namespace platform
