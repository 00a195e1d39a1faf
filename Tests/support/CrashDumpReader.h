#pragma once

// Reads a crash kit dump file back for tests: the header and each section's bytes.

#include "crashkit/CrashDumpFormat.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

struct ReadCrashDump
{
    bool valid = false;
    crashkit::DumpHeader header = {};
    std::map<uint32_t, std::string> sections; // kind to bytes
    bool ended = false;

    template <typename T>
    T SectionValue(uint32_t kind, size_t offset) const
    {
        T value{};
        const auto found = sections.find(kind);
        if (found != sections.end() && offset + sizeof(T) <= found->second.size())
            std::memcpy(&value, found->second.data() + offset, sizeof(T));
        return value;
    }
};

inline ReadCrashDump ReadCrashDumpFile(const std::string& path)
{
    ReadCrashDump dump;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(dump.header))
        return dump;
    std::memcpy(&dump.header, bytes.data(), sizeof(dump.header));
    if (std::memcmp(dump.header.magic, crashkit::kDumpMagic, sizeof(crashkit::kDumpMagic)) != 0)
        return dump;
    size_t offset = sizeof(dump.header);
    while (offset + sizeof(crashkit::DumpSectionHeader) <= bytes.size())
    {
        crashkit::DumpSectionHeader section = {};
        std::memcpy(&section, bytes.data() + offset, sizeof(section));
        offset += sizeof(section);
        if (section.size > bytes.size() - offset)
            return dump;
        if (section.kind == crashkit::kSectionEnd)
        {
            dump.ended = offset == bytes.size();
            break;
        }
        dump.sections[section.kind] = bytes.substr(offset, section.size);
        offset += section.size;
    }
    dump.valid = dump.ended;
    return dump;
}
