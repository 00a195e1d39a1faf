#include "os/SystemDescription.h"

#include "os/UserFolders.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace os
{

namespace
{

std::string CutDescription(std::string text)
{
    if (text.size() > kMaxDescriptionBytes)
        text.resize(kMaxDescriptionBytes);
    return text;
}

std::string TrimSpaces(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
        --last;
    return text.substr(first, last - first);
}

// Calls visit(line) for each line of the text until it returns true.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (visit(text.substr(start, end - start)))
            return;
        start = end + 1;
    }
}

// A shell-style value of os-release: quoted with " or ', backslash escapes inside double quotes.
std::string OsReleaseValue(const std::string& raw)
{
    std::string value = TrimSpaces(raw);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    {
        const char quote = value[0];
        std::string inner;
        for (size_t i = 1; i + 1 < value.size(); ++i)
        {
            if (quote == '"' && value[i] == '\\' && i + 2 < value.size())
                ++i;
            inner += value[i];
        }
        return inner;
    }
    return value;
}

std::string OsReleaseEntry(const std::string& text, const char* name)
{
    const size_t nameLength = std::strlen(name);
    std::string found;
    ForEachLine(text, [&](const std::string& line) {
        if (line.compare(0, nameLength, name) != 0 || line.size() <= nameLength || line[nameLength] != '=')
            return false;
        found = OsReleaseValue(line.substr(nameLength + 1));
        return true;
    });
    return found;
}

// At most maxBytes of the file's start, read a block at a time until enough(text so far) says the
// rest cannot change what the caller takes from it.
template <typename Enough>
std::string ReadTextFileUntil(const char* path, size_t maxBytes, Enough enough)
{
    std::string bytes;
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return bytes;
    char buffer[4096];
    while (bytes.size() < maxBytes)
    {
        const size_t wanted = maxBytes - bytes.size() < sizeof(buffer) ? maxBytes - bytes.size() : sizeof(buffer);
        const ssize_t result = read(file, buffer, wanted);
        if (result <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(result));
        if (enough(bytes))
            break;
    }
    close(file);
    return bytes;
}

// The value of the first whole line "key : value" with a value, spaces trimmed; empty when none.
std::string CpuInfoEntry(const std::string& cpuInfo, const char* key)
{
    std::string found;
    ForEachLine(cpuInfo, [&](const std::string& line) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || TrimSpaces(line.substr(0, colon)) != key)
            return false;
        found = TrimSpaces(line.substr(colon + 1));
        return !found.empty();
    });
    return found;
}

constexpr const char* kCpuModelKeys[] = {"model name", "Model", "Hardware", "cpu model"};

} // namespace

std::string ReadSmallTextFile(const char* path, size_t maxBytes)
{
    return ReadTextFileUntil(path, maxBytes, [](const std::string&) { return false; });
}

std::string OsReleaseText(const std::string& osRelease)
{
    std::string text = OsReleaseEntry(osRelease, "PRETTY_NAME");
    if (text.empty())
    {
        text = OsReleaseEntry(osRelease, "NAME");
        const std::string version = OsReleaseEntry(osRelease, "VERSION");
        if (!text.empty() && !version.empty())
            text += " " + version;
    }
    return CutDescription(text);
}

std::string CpuInfoModelText(const std::string& cpuInfo)
{
    for (const char* key : kCpuModelKeys)
    {
        const std::string found = CpuInfoEntry(cpuInfo, key);
        if (!found.empty())
            return CutDescription(found);
    }
    return std::string();
}

std::string ReadCpuInfoModelText(const char* path, size_t maxBytes)
{
    // The kernel writes every processor's entry (each asking that processor for its clock) as the
    // file is read: once a whole line of the first key has a value, nothing later can change the
    // answer, so the rest is not asked for.
    const std::string text = ReadTextFileUntil(path, maxBytes, [](const std::string& read) {
        const size_t lastLineEnd = read.rfind('\n');
        return lastLineEnd != std::string::npos &&
               !CpuInfoEntry(read.substr(0, lastLineEnd + 1), kCpuModelKeys[0]).empty();
    });
    return CpuInfoModelText(text);
}

LocaleParts ParseLocaleName(const char* locale)
{
    LocaleParts parts;
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
        return parts;
    const char* cursor = locale;
    while (*cursor != '\0' && *cursor != '_' && *cursor != '.' && *cursor != '@' && parts.language.size() < 8)
        parts.language += *cursor++;
    if (*cursor == '_')
    {
        ++cursor;
        while (*cursor != '\0' && *cursor != '.' && *cursor != '@' && parts.territory.size() < 8)
            parts.territory += *cursor++;
    }
    if (parts.language == "C" || parts.language == "POSIX")
        parts = LocaleParts();
    return parts;
}

std::string GetMessagesLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        std::string value = GetEnvironmentText(name);
        if (!value.empty())
            return value;
    }
    return std::string();
}

bool IsDebuggerAttached()
{
    const std::string status = ReadSmallTextFile("/proc/self/status", 64 * 1024);
    bool attached = false;
    ForEachLine(status, [&](const std::string& line) {
        if (line.compare(0, 10, "TracerPid:") != 0)
            return false;
        attached = std::atoi(line.c_str() + 10) != 0;
        return true;
    });
    return attached;
}

} // namespace os
