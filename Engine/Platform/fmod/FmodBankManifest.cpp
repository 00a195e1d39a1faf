#include "fmod/FmodBankManifest.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace
{
constexpr const char kBankManifestMagicPrefix[] = "VHBANK ";
constexpr size_t kBankManifestMaxPath = 1024;
constexpr size_t kBankManifestMaxName = 256;
constexpr const char* kBankUserPropertyTypeNames[] = {"int", "bool", "float", "string"};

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

// Splits off the next blank-ended word at `at`; false when there is none.
bool ManifestNextWord(const std::string& line, size_t& at, std::string& word)
{
    if (at >= line.size())
        return false;
    const size_t end = line.find(' ', at);
    word = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? line.size() : end + 1;
    return !word.empty();
}

// The rest of the line from `at` as a path or a name: present, not too long, no carriage return.
bool ManifestRestOfLine(const std::string& line, size_t at, std::string& out)
{
    if (at >= line.size() || line.size() - at > kBankManifestMaxPath || line.find('\r', at) != std::string::npos)
        return false;
    out = line.substr(at);
    return true;
}

// Wave keys and property names: one word of printable characters.
bool ManifestIsKey(const std::string& text)
{
    if (text.empty() || text.size() > kBankManifestMaxName)
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
            return false;
    return true;
}

bool ManifestParseInt(const std::string& text, int32_t& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

bool ManifestParseFloat(const std::string& text, float& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string ManifestFormatFloat(float value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    return std::string(text, result.ptr);
}

// "parameter <type> <minimum> <maximum> <default> <name>".
bool ReadManifestParameter(const std::string& line, size_t at, fmodstandin::BankManifestEntry& event, std::string& why)
{
    fmodstandin::BankManifestParameter parameter;
    std::string type, minimum, maximum, defaultValue;
    why = "bad parameter";
    if (!ManifestNextWord(line, at, type) || !ManifestNextWord(line, at, minimum) ||
        !ManifestNextWord(line, at, maximum) || !ManifestNextWord(line, at, defaultValue) ||
        !ManifestParseInt(type, parameter.type) || parameter.type < 0 ||
        !ManifestParseFloat(minimum, parameter.minimum) || !ManifestParseFloat(maximum, parameter.maximum) ||
        !ManifestParseFloat(defaultValue, parameter.defaultValue) || !ManifestRestOfLine(line, at, parameter.name))
        return false;
    for (const fmodstandin::BankManifestParameter& other : event.parameters)
        if (other.name == parameter.name)
        {
            why = "second parameter \"" + parameter.name.substr(0, 32) + "\"";
            return false;
        }
    event.parameters.push_back(std::move(parameter));
    return true;
}

// "property int|bool|float|string <name> <value>".
bool ReadManifestProperty(const std::string& line, size_t at, fmodstandin::BankManifestEntry& event, std::string& why)
{
    fmodstandin::BankManifestUserProperty property;
    std::string type, value;
    why = "bad user property";
    if (!ManifestNextWord(line, at, type) || !ManifestNextWord(line, at, property.name) ||
        !ManifestIsKey(property.name))
        return false;
    size_t typeIndex = 0;
    while (typeIndex < std::size(kBankUserPropertyTypeNames) && type != kBankUserPropertyTypeNames[typeIndex])
        ++typeIndex;
    if (typeIndex == std::size(kBankUserPropertyTypeNames))
        return false;
    property.type = static_cast<fmodstandin::BankUserPropertyType>(typeIndex);
    // A string's value may be empty; the blank after the name is still there.
    if (at > line.size() || line[at - 1] != ' ')
        return false;
    value = line.substr(at);
    if (value.size() > kBankManifestMaxPath || value.find('\r') != std::string::npos)
        return false;
    switch (property.type)
    {
    case fmodstandin::BankUserPropertyType::Integer:
        if (!ManifestParseInt(value, property.intValue))
            return false;
        break;
    case fmodstandin::BankUserPropertyType::Boolean:
        if (value != "true" && value != "false")
            return false;
        property.intValue = value == "true" ? 1 : 0;
        break;
    case fmodstandin::BankUserPropertyType::Float:
        if (!ManifestParseFloat(value, property.floatValue))
            return false;
        break;
    case fmodstandin::BankUserPropertyType::String: property.stringValue = value; break;
    }
    for (const fmodstandin::BankManifestUserProperty& other : event.userProperties)
        if (other.name == property.name)
        {
            why = "second user property \"" + property.name.substr(0, 32) + "\"";
            return false;
        }
    event.userProperties.push_back(std::move(property));
    return true;
}

// "plays wave <key>" or "plays programmer".
bool ReadManifestPlays(const std::string& line, size_t at, fmodstandin::BankManifestEntry& event, std::string& why)
{
    why = "bad plays line";
    std::string what;
    if (event.plays != fmodstandin::BankEventPlays::Nothing)
    {
        why = "second plays line";
        return false;
    }
    if (!ManifestNextWord(line, at, what))
        return false;
    if (what == "programmer" && at >= line.size() && line.back() != ' ')
    {
        event.plays = fmodstandin::BankEventPlays::Programmer;
        return true;
    }
    std::string key;
    if (what != "wave" || !ManifestNextWord(line, at, key) || at < line.size() || line.back() == ' ' ||
        !ManifestIsKey(key))
        return false;
    event.plays = fmodstandin::BankEventPlays::Wave;
    event.waveKey = std::move(key);
    return true;
}

// A version-2 line about the last event: a flag, a parameter, a user property or what it plays.
// False with `why` empty when the line is none of these.
bool ReadManifestAttribute(const std::string& line, fmodstandin::BankManifest& manifest, std::string& why)
{
    size_t at = 0;
    std::string kind;
    why.clear();
    ManifestNextWord(line, at, kind);
    bool* flag = nullptr;
    fmodstandin::BankManifestEntry* event =
        manifest.entries.empty() || manifest.entries.back().isBus ? nullptr : &manifest.entries.back();
    fmodstandin::BankManifestEntry unused;
    fmodstandin::BankManifestEntry& target = event != nullptr ? *event : unused;
    if (kind == "oneshot")
        flag = &target.oneShot;
    else if (kind == "3d")
        flag = &target.is3D;
    else if (kind == "cue")
        flag = &target.hasCue;
    else if (kind != "parameter" && kind != "property" && kind != "plays")
        return false;
    if (event == nullptr)
    {
        why = "\"" + kind + "\" without an event before it";
        return false;
    }
    if (flag != nullptr)
    {
        if (line.size() != kind.size())
        {
            why = "bad \"" + kind + "\" line";
            return false;
        }
        *flag = true;
        return true;
    }
    if (kind == "parameter")
        return ReadManifestParameter(line, at, *event, why);
    if (kind == "property")
        return ReadManifestProperty(line, at, *event, why);
    return ReadManifestPlays(line, at, *event, why);
}

// "wave <key> <byte count>": the header of an embedded file whose bytes follow the line.
bool ReadManifestWaveHeader(const std::string& line, const fmodstandin::BankManifest& manifest,
                            fmodstandin::BankManifestWave& wave, size_t& byteCount, std::string& why)
{
    size_t at = 5;
    std::string count;
    why = "bad wave";
    if (!ManifestNextWord(line, at, wave.key) || !ManifestNextWord(line, at, count) || at < line.size() ||
        line.back() == ' ' || !ManifestIsKey(wave.key) || count.size() > 10)
        return false;
    byteCount = 0;
    for (const char c : count)
    {
        if (c < '0' || c > '9')
            return false;
        byteCount = byteCount * 10 + static_cast<size_t>(c - '0');
    }
    if (fmodstandin::FindBankManifestWave(manifest, wave.key) != nullptr)
    {
        why = "second wave \"" + wave.key.substr(0, 32) + "\"";
        return false;
    }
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
    out = BankManifest();
    const char* bytes = static_cast<const char*>(data);
    const size_t prefixLength = std::strlen(kBankManifestMagicPrefix);
    const size_t magicLength = prefixLength + 1;
    if (bytes == nullptr || size < magicLength + 1 || std::memcmp(bytes, kBankManifestMagicPrefix, prefixLength) != 0 ||
        (bytes[prefixLength] != '1' && bytes[prefixLength] != '2') ||
        (bytes[magicLength] != '\n' && bytes[magicLength] != '\r'))
        return BankManifestRead::Opaque;
    out.version = bytes[prefixLength] - '0';
    const auto refuse = [&](size_t lineNumber, const std::string& reason) {
        out = BankManifest();
        if (why != nullptr)
            *why = "line " + std::to_string(lineNumber) + ": " + reason;
        return BankManifestRead::Refused;
    };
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
        std::string reason;
        if (out.version >= 2 && line.compare(0, 5, "wave ") == 0)
        {
            BankManifestWave wave;
            size_t byteCount = 0;
            if (!ReadManifestWaveHeader(line, out, wave, byteCount, reason))
                return refuse(lineNumber, reason);
            // The bytes and the '\n' closing them must be there.
            if (at > size || size - at < byteCount + 1 || bytes[at + byteCount] != '\n')
                return refuse(lineNumber, "wave \"" + wave.key.substr(0, 32) + "\" cut short");
            wave.bytes.assign(bytes + at, byteCount);
            at += byteCount + 1;
            out.waves.push_back(std::move(wave));
            continue;
        }
        if (out.version >= 2 && !ReadManifestAttribute(line, out, reason))
        {
            if (!reason.empty())
                return refuse(lineNumber, reason);
        }
        else if (out.version >= 2)
            continue;
        BankManifestEntry entry;
        if (!ReadManifestLine(line, entry, reason))
            return refuse(lineNumber, reason);
        out.entries.push_back(std::move(entry));
    }
    return BankManifestRead::Manifest;
}

std::string WriteBankManifest(const BankManifest& manifest)
{
    bool needsVersion2 = manifest.version >= 2 || !manifest.waves.empty();
    for (const BankManifestEntry& entry : manifest.entries)
        needsVersion2 = needsVersion2 || entry.oneShot || entry.is3D || entry.hasCue || !entry.parameters.empty() ||
                        !entry.userProperties.empty() || entry.plays != BankEventPlays::Nothing;
    std::string text = kBankManifestMagicPrefix;
    text += needsVersion2 ? "2\n" : "1\n";
    for (const BankManifestEntry& entry : manifest.entries)
    {
        text += entry.isBus ? "bus " : "event ";
        text += FormatGuid(entry.guid);
        if (!entry.isBus)
            text += ' ' + std::to_string(entry.lengthMs);
        text += ' ' + entry.path + '\n';
        if (entry.isBus)
            continue;
        if (entry.oneShot)
            text += "oneshot\n";
        if (entry.is3D)
            text += "3d\n";
        if (entry.hasCue)
            text += "cue\n";
        for (const BankManifestParameter& parameter : entry.parameters)
            text += "parameter " + std::to_string(parameter.type) + ' ' + ManifestFormatFloat(parameter.minimum) + ' ' +
                    ManifestFormatFloat(parameter.maximum) + ' ' + ManifestFormatFloat(parameter.defaultValue) + ' ' +
                    parameter.name + '\n';
        for (const BankManifestUserProperty& property : entry.userProperties)
        {
            text += "property ";
            text += kBankUserPropertyTypeNames[static_cast<size_t>(property.type)];
            text += ' ' + property.name + ' ';
            switch (property.type)
            {
            case BankUserPropertyType::Integer: text += std::to_string(property.intValue); break;
            case BankUserPropertyType::Boolean: text += property.intValue != 0 ? "true" : "false"; break;
            case BankUserPropertyType::Float: text += ManifestFormatFloat(property.floatValue); break;
            case BankUserPropertyType::String: text += property.stringValue; break;
            }
            text += '\n';
        }
        if (entry.plays == BankEventPlays::Wave)
            text += "plays wave " + entry.waveKey + '\n';
        else if (entry.plays == BankEventPlays::Programmer)
            text += "plays programmer\n";
    }
    for (const BankManifestWave& wave : manifest.waves)
        text += "wave " + wave.key + ' ' + std::to_string(wave.bytes.size()) + '\n' + wave.bytes + '\n';
    return text;
}

const BankManifestWave* FindBankManifestWave(const BankManifest& manifest, const std::string& key)
{
    for (const BankManifestWave& wave : manifest.waves)
        if (wave.key == key)
            return &wave;
    return nullptr;
}

} // namespace fmodstandin
