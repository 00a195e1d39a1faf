#pragma once

// RGBA8 images as PNG files over libpng: what frame dumps write and what tests read back. Rows are
// stored top first, four bytes per pixel (red, green, blue, alpha), with no padding between rows.

#include <cstdint>
#include <string>
#include <vector>

namespace image
{
struct RgbaImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // width * height * 4 bytes
};

// Writes the image whole (a file of that path is replaced); false with the reason in `error` when
// the image is empty or inconsistent, or the file cannot be written.
bool WritePngFile(const std::string& path, const RgbaImage& image, std::string& error);

// Writes the image's colour channels only, as an RGB file (alpha dropped): what a screen shows of a
// back buffer, whatever alpha the drawing left in it. Fails as WritePngFile does.
bool WriteRgbPngFile(const std::string& path, const RgbaImage& image, std::string& error);

// Reads a PNG file of any colour type as RGBA8; false with the reason in `error` when the file is
// missing, not a PNG, or cut short. `image` is left empty on failure.
bool ReadPngFile(const std::string& path, RgbaImage& image, std::string& error);
} // namespace image
