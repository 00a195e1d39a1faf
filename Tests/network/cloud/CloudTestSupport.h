#pragma once

// What the cloud sync tests share: the MD5 texts of their two file contents, worked out by hand
// with md5sum, and whole-file reads and writes.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline constexpr const char* kCloudHelloHash = "6f5902ac237024bdd0c176cb93063dc4"; // "hello world\n"
inline constexpr const char* kCloudOtherHash = "f2f5fa1169ec6206bb4c5d743c5edd77"; // "second file!"

inline void WriteCloudTestFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadCloudTestFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
