// Images written as PNG files, with libpng.
#include <png.h>

#include <stdexcept>
#include <string>

#include "render.h"

namespace platform {

void writePng(const std::string& path, const Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // libpng gets only a pointer and a row stride, not the buffer's length, so a short vector
    // would be read past its end. Widening the width first keeps the product in std::size_t.
    if (image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        throw std::runtime_error("cannot write " + path + ": the image has the wrong size");
    // The 0 asks for no conversion to 8 bits.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), image.width * 3, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error("cannot write " + path + ": " + message);
    }
}

}  // namespace platform
