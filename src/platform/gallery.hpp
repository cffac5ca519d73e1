#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Saves image bytes into a named album of the picture gallery. True when the picture is there.
class Gallery {
public:
    virtual ~Gallery() = default;
    virtual bool save_image(const std::vector<std::uint8_t>& bytes, const std::string& album,
                            const std::string& file_name) = 0;
};

}  // namespace platform
