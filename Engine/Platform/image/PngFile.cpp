#include "image/PngFile.h"

#include <png.h>

#include <cstring>

namespace image
{
namespace
{
// Images larger than this on either side are refused: a frame dump is at most a few thousand wide,
// and a corrupt header must not ask for gigabytes.
constexpr uint32_t kMaxSide = 16384;

bool CheckWritable(const RgbaImage& image, std::string& error)
{
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide)
    {
        error = "the image has no pixels or is too large";
        return false;
    }
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4)
    {
        error = "the pixel bytes do not match the image size";
        return false;
    }
    return true;
}

// `pixels` holds the rows in `format` (PNG_FORMAT_RGBA or PNG_FORMAT_RGB).
bool WritePixels(const std::string& path, uint32_t width, uint32_t height, uint32_t format, const uint8_t* pixels,
                 std::string& error)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = format;
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr))
    {
        error = "cannot write " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    png_image_free(&png);
    return true;
}
} // namespace

bool WritePngFile(const std::string& path, const RgbaImage& image, std::string& error)
{
    return CheckWritable(image, error) &&
           WritePixels(path, image.width, image.height, PNG_FORMAT_RGBA, image.pixels.data(), error);
}

bool WriteRgbPngFile(const std::string& path, const RgbaImage& image, std::string& error)
{
    if (!CheckWritable(image, error))
        return false;
    const size_t count = static_cast<size_t>(image.width) * image.height;
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(&rgb[i * 3], &image.pixels[i * 4], 3);
    return WritePixels(path, image.width, image.height, PNG_FORMAT_RGB, rgb.data(), error);
}

bool ReadPngFile(const std::string& path, RgbaImage& image, std::string& error)
{
    image = RgbaImage{};
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
    {
        error = "cannot read " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide)
    {
        error = path + ": the image has no pixels or is too large";
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
    {
        error = "cannot read " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    image.width = png.width;
    image.height = png.height;
    image.pixels = std::move(pixels);
    png_image_free(&png);
    return true;
}
} // namespace image
