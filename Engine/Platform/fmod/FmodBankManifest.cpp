#include "fmod/FmodBankManifest.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr const char kBankManifestMagic[] = "VHBANK 1";
constexpr size_t kBankManifestMaxPath = 1024;

int ManifestHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ManifestReadHexField(const std::string& text, size_t at, size_t digits, uint64_t& out)
{
    out = 0;
    for (size_t i = 0; i < digits; ++i)
    {
        const int v = ManifestHexValue(text[at + i]);
        if (v < 0)
            return false;
        out = (out << 4) | static_cast<uint64_t>(v);
    }
    return true;
}

// Reads one line into the entry; false with the reason when the line is bad.
bool ReadManifestLine(const std::string& line, fmodstandin::BankManifestEntry& entry, std::string& why)
{
    const size_t kindEnd = line.find(' ');
    const std::string kind = line.substr(0, kindEnd);
    if (kind != "event" && kind != "bus")
    {
        why = "unknown line kind \"" + kind.substr(0, 32) + "\"";
        return false;
    }
    entry.isBus = kind == "bus";
    const size_t guidEnd = kindEnd == std::string::npos ? std::string::npos : line.find(' ', kindEnd + 1);
    if (guidEnd == std::string::npos ||
        !fmodstandin::ParseGuid(line.substr(kindEnd + 1, guidEnd - kindEnd - 1), entry.guid))
    {
        why = "bad GUID";
        return false;
    }
    size_t pathStart = guidEnd + 1;
    if (!entry.isBus)
    {
        why = "bad length";
        const size_t lengthEnd = line.find(' ', pathStart);
        if (lengthEnd == std::string::npos || lengthEnd == pathStart || lengthEnd - pathStart > 9)
            return false;
        int32_t length = 0;
        for (size_t i = pathStart; i < lengthEnd; ++i)
        {
            if (line[i] < '0' || line[i] > '9')
                return false;
            length = length * 10 + (line[i] - '0');
        }
        entry.lengthMs = length;
        pathStart = lengthEnd + 1;
    }
    why = "bad path";
    if (pathStart >= line.size() || line.size() - pathStart > kBankManifestMaxPath)
        return false;
    // A carriage return belongs to the line's end only; inside a path the writer could not keep it.
    if (line.find('\r', pathStart) != std::string::npos)
        return false;
    entry.path = line.substr(pathStart);
    why.clear();
    return true;
}
} // namespace

namespace fmodstandin
{

std::string FormatGuid(const FMOD_GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof(text), "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool ParseGuid(const std::string& text, FMOD_GUID& out)
{
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' ||
        text[19] != '-' || text[24] != '-')
        return false;
    uint64_t v = 0;
    if (!ManifestReadHexField(text, 1, 8, v))
        return false;
    out.Data1 = static_cast<uint32_t>(v);
    if (!ManifestReadHexField(text, 10, 4, v))
        return false;
    out.Data2 = static_cast<uint16_t>(v);
    if (!ManifestReadHexField(text, 15, 4, v))
        return false;
    out.Data3 = static_cast<uint16_t>(v);
    static constexpr size_t kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
    {
        if (!ManifestReadHexField(text, kByteOffsets[i], 2, v))
            return false;
        out.Data4[i] = static_cast<uint8_t>(v);
    }
    return true;
}

BankManifestRead ReadBankManifest(const void* data, size_t size, BankManifest& out, std::string* why)
{
    out.entries.clear();
    const char* bytes = static_cast<const char*>(data);
    const size_t magicLength = std::strlen(kBankManifestMagic);
    if (bytes == nullptr || size < magicLength + 1 || std::memcmp(bytes, kBankManifestMagic, magicLength) != 0 ||
        (bytes[magicLength] != '\n' && bytes[magicLength] != '\r'))
        return BankManifestRead::Opaque;
    size_t at = magicLength;
    // The first pass takes the end of the magic's line, line 1.
    size_t lineNumber = 0;
    while (at < size)
    {
        ++lineNumber;
        size_t end = at;
        while (end < size && bytes[end] != '\n')
            ++end;
        std::string line(bytes + at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        at = end + 1;
        if (line.empty())
            continue;
        BankManifestEntry entry;
        std::string reason;
        if (!ReadManifestLine(line, entry, reason))
        {
            out.entries.clear();
            if (why != nullptr)
                *why = "line " + std::to_string(lineNumber) + ": " + reason;
            return BankManifestRead::Refused;
        }
        out.entries.push_back(std::move(entry));
    }
    return BankManifestRead::Manifest;
}

std::string WriteBankManifest(const BankManifest& manifest)
{
    std::string text = kBankManifestMagic;
    text += '\n';
    for (const BankManifestEntry& entry : manifest.entries)
    {
        text += entry.isBus ? "bus " : "event ";
        text += FormatGuid(entry.guid);
        if (!entry.isBus)
            text += ' ' + std::to_string(entry.lengthMs);
        text += ' ' + entry.path + '\n';
    }
    return text;
}

} // namespace fmodstandin
