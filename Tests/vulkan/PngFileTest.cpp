#include "image/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name)).string();
}

// Every channel of every pixel differs from its neighbours'.
image::RgbaImage Pattern(uint32_t width, uint32_t height)
{
    image::RgbaImage picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<uint8_t>((i * 37 + i / 7) & 0xff);
    return picture;
}

TEST(PngFile, WrittenImageReadsBackEqual)
{
    const std::string path = TempPath("round_trip.png");
    for (auto [width, height] : {std::pair<uint32_t, uint32_t>{1, 1}, {7, 3}, {64, 48}})
    {
        const image::RgbaImage written = Pattern(width, height);
        std::string error;
        ASSERT_TRUE(image::WritePngFile(path, written, error)) << error;
        image::RgbaImage read;
        ASSERT_TRUE(image::ReadPngFile(path, read, error)) << error;
        EXPECT_EQ(width, read.width);
        EXPECT_EQ(height, read.height);
        EXPECT_EQ(written.pixels, read.pixels);
    }
    std::filesystem::remove(path);
}

TEST(PngFile, RgbFileKeepsTheColourAndDropsTheAlpha)
{
    const std::string path = TempPath("rgb.png");
    const image::RgbaImage written = Pattern(7, 3);
    std::string error;
    ASSERT_TRUE(image::WriteRgbPngFile(path, written, error)) << error;
    image::RgbaImage read;
    ASSERT_TRUE(image::ReadPngFile(path, read, error)) << error;
    ASSERT_EQ(written.pixels.size(), read.pixels.size());
    for (size_t i = 0; i < read.pixels.size(); ++i)
        EXPECT_EQ(i % 4 == 3 ? 255 : written.pixels[i], read.pixels[i]) << "byte " << i;
    image::RgbaImage empty;
    EXPECT_FALSE(image::WriteRgbPngFile(path + ".empty", empty, error));
    EXPECT_FALSE(std::filesystem::exists(path + ".empty"));
    std::filesystem::remove(path);
}

TEST(PngFile, TruncatedFileIsRefused)
{
    const std::string path = TempPath("truncated.png");
    std::string error;
    ASSERT_TRUE(image::WritePngFile(path, Pattern(32, 32), error)) << error;
    const auto size = std::filesystem::file_size(path);
    for (std::uintmax_t kept : {std::uintmax_t{size / 2}, std::uintmax_t{40}, std::uintmax_t{4}})
    {
        std::filesystem::resize_file(path, kept);
        image::RgbaImage read;
        read.width = 5;
        error.clear();
        EXPECT_FALSE(image::ReadPngFile(path, read, error)) << "kept " << kept;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(0u, read.width);
        EXPECT_TRUE(read.pixels.empty());
    }
    std::filesystem::remove(path);
}

TEST(PngFile, MissingOrForeignFileIsRefused)
{
    std::string error;
    image::RgbaImage read;
    EXPECT_FALSE(image::ReadPngFile(TempPath("absent.png"), read, error));
    EXPECT_NE(std::string::npos, error.find("absent.png"));
    const std::string path = TempPath("text.png");
    std::ofstream(path) << "not an image at all, only text";
    error.clear();
    EXPECT_FALSE(image::ReadPngFile(path, read, error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(path);
}

TEST(PngFile, InconsistentImageIsNotWritten)
{
    const std::string path = TempPath("inconsistent.png");
    image::RgbaImage picture = Pattern(4, 4);
    picture.pixels.pop_back();
    std::string error;
    EXPECT_FALSE(image::WritePngFile(path, picture, error));
    EXPECT_FALSE(std::filesystem::exists(path));
    image::RgbaImage empty;
    EXPECT_FALSE(image::WritePngFile(path, empty, error));
    EXPECT_FALSE(std::filesystem::exists(path));
}
} // namespace
