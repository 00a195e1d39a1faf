#pragma once

// A folder of one benchmark program in /tmp (a lower-case path, as the sample game's set descriptions
// need, on the same disk whatever TMPDIR says, so figures stay comparable between runs), named after
// the program's process and removed with everything in it when the program ends, so that repeated
// benchmark runs leave nothing behind.

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class BenchTempFolder
{
public:
    explicit BenchTempFolder(const char* name) { mPath = std::string("/tmp/") + name + "-" + std::to_string(getpid()); }
    ~BenchTempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(mPath, error);
    }
    BenchTempFolder(const BenchTempFolder&) = delete;
    BenchTempFolder& operator=(const BenchTempFolder&) = delete;

    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};
