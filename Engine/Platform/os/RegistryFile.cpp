#include "os/RegistryFile.h"

#include "os/FileReplacement.h"
#include "os/FolderPath.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os
{

namespace
{

bool IsControlByte(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

std::string FoldCase(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

// The map key of a value: folded key, a zero byte (which neither text holds), folded name.
std::string EntryKeyOf(const std::string& key, const std::string& name)
{
    return FoldCase(key) + '\0' + FoldCase(name);
}

void AppendEscapedValue(std::string& out, const std::string& value)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (char c : value)
    {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (IsControlByte(byte))
        {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
        else
            out += c;
    }
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// False on an escape that the writer never makes.
bool UnescapeValue(const char* text, size_t length, std::string& value)
{
    value.clear();
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '\\')
        {
            value += text[i];
            continue;
        }
        if (++i == length)
            return false;
        switch (text[i])
        {
        case '\\': value += '\\'; break;
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 'x':
        {
            if (length - i < 3)
                return false;
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            value += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

} // namespace

std::string RegistryFile::SanitizeKey(const std::string& key)
{
    std::string result;
    std::string component;
    auto flush = [&]() {
        if (component.empty())
            return;
        if (!result.empty())
            result += '\\';
        result += component;
        component.clear();
    };
    for (char c : key)
    {
        if (c == '\\' || c == '/')
        {
            flush();
            continue;
        }
        const bool refused = IsControlByte(static_cast<unsigned char>(c)) || c == '[' || c == ']';
        component += refused ? '_' : c;
    }
    flush();
    return result;
}

std::string RegistryFile::SanitizeName(const std::string& name)
{
    std::string result = name;
    for (char& c : result)
    {
        if (IsControlByte(static_cast<unsigned char>(c)) || c == '=')
            c = '_';
    }
    // A name must not read back as a key line or a comment.
    if (!result.empty() && (result[0] == '[' || result[0] == '#' || result[0] == ';'))
        result[0] = '_';
    return result;
}

bool RegistryFile::Get(const std::string& key, const std::string& name, std::string& value) const
{
    const auto found = mEntries.find(EntryKeyOf(SanitizeKey(key), SanitizeName(name)));
    if (found == mEntries.end())
        return false;
    value = found->second.value;
    return true;
}

bool RegistryFile::Set(const std::string& key, const std::string& name, const std::string& value)
{
    Entry entry{SanitizeKey(key), SanitizeName(name), value};
    if (entry.key.empty() || entry.key.size() > kMaxKeyBytes || entry.name.size() > kMaxNameBytes ||
        entry.value.size() > kMaxValueBytes)
        return false;
    const std::string mapKey = EntryKeyOf(entry.key, entry.name);
    const auto found = mEntries.find(mapKey);
    if (found != mEntries.end())
    {
        found->second = std::move(entry);
        return true;
    }
    if (mEntries.size() >= kMaxEntries)
        return false;
    mEntries.emplace(mapKey, std::move(entry));
    return true;
}

size_t RegistryFile::Parse(const char* text, size_t size, std::string* problem)
{
    mEntries.clear();
    size_t refused = 0;
    auto refuse = [&](size_t lineNumber, const char* why) {
        if (refused++ == 0 && problem != nullptr)
            *problem = "line " + std::to_string(lineNumber) + ": " + why;
    };
    if (size > kMaxFileBytes)
    {
        refuse(0, "file too large");
        return refused;
    }
    std::string currentKey;
    bool inKey = false;
    size_t lineNumber = 0;
    size_t start = 0;
    while (start < size)
    {
        ++lineNumber;
        size_t end = start;
        while (end < size && text[end] != '\n')
            ++end;
        const char* line = text + start;
        size_t length = end - start;
        start = end + 1;
        if (length > 0 && line[length - 1] == '\r')
            --length;
        if (length == 0 || line[0] == '#' || line[0] == ';')
            continue;
        if (line[0] == '[')
        {
            inKey = false;
            if (line[length - 1] != ']' || length < 2)
            {
                refuse(lineNumber, "unterminated key line");
                continue;
            }
            currentKey = SanitizeKey(std::string(line + 1, length - 2));
            if (currentKey.empty() || currentKey.size() > kMaxKeyBytes)
            {
                refuse(lineNumber, "empty or oversized key");
                continue;
            }
            inKey = true;
            continue;
        }
        size_t equals = 0;
        while (equals < length && line[equals] != '=')
            ++equals;
        if (equals == length)
        {
            refuse(lineNumber, "neither a key nor a value");
            continue;
        }
        if (!inKey)
        {
            refuse(lineNumber, "value outside a key");
            continue;
        }
        std::string value;
        if (!UnescapeValue(line + equals + 1, length - equals - 1, value))
        {
            refuse(lineNumber, "bad escape in value");
            continue;
        }
        if (!Set(currentKey, std::string(line, equals), value))
            refuse(lineNumber, "oversized value or too many values");
    }
    return refused;
}

std::string RegistryFile::Serialize() const
{
    std::string out;
    const std::string* previousKey = nullptr;
    std::string previousFolded;
    for (const auto& [mapKey, entry] : mEntries)
    {
        const std::string folded = mapKey.substr(0, mapKey.find('\0'));
        if (previousKey == nullptr || folded != previousFolded)
        {
            out += '[';
            out += entry.key;
            out += "]\n";
            previousKey = &entry.key;
            previousFolded = folded;
        }
        out += entry.name;
        out += '=';
        AppendEscapedValue(out, entry.value);
        out += '\n';
    }
    return out;
}

bool LoadRegistryFile(const std::string& path, RegistryFile& registry, size_t* refusedLines, std::string* problem)
{
    registry.Clear();
    if (refusedLines != nullptr)
        *refusedLines = 0;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return errno == ENOENT;
    std::string bytes;
    char buffer[8192];
    bool ok = true;
    for (;;)
    {
        const ssize_t result = read(file, buffer, sizeof(buffer));
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
        {
            ok = false;
            break;
        }
        if (result == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(result));
        if (bytes.size() > RegistryFile::kMaxFileBytes)
        {
            if (problem != nullptr)
                *problem = "file too large";
            ok = false;
            break;
        }
    }
    close(file);
    if (!ok)
        return false;
    const size_t refused = registry.Parse(bytes.data(), bytes.size(), problem);
    if (refusedLines != nullptr)
        *refusedLines = refused;
    return true;
}

bool SaveRegistryFile(const std::string& path, const RegistryFile& registry)
{
    if (path.empty())
        return false;
    CreateFolderPath(FolderOfPath(path));
    const std::string bytes = registry.Serialize();
    return ReplaceFileContents(path.c_str(), bytes.data(), bytes.size(), 0600);
}

} // namespace os
