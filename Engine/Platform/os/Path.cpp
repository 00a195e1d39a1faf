#include "os/Path.h"

#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace os
{

namespace
{

bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without regard to ASCII case; empty when none does.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(dir))
    {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0)
        {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string NativePathFromWindows(const std::string& path)
{
    std::string result;
    if (path.rfind("\\\\?\\UNC\\", 0) == 0)
        result = "//" + path.substr(8);
    else if (path.rfind("\\\\?\\", 0) == 0)
        result = path.substr(4);
    else
        result = path;
    for (char& c : result)
    {
        if (c == '\\')
            c = '/';
    }
    return result;
}

std::string ResolvePathCaseInsensitive(const std::string& path)
{
    if (path.empty() || Exists(path))
        return path;
    std::string resolved;
    size_t pos = 0;
    if (path[0] == '/')
    {
        resolved = "/";
        pos = 1;
    }
    bool searching = true;
    while (pos <= path.size())
    {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        const std::string component = path.substr(pos, next - pos);
        if (!component.empty())
        {
            std::string folder = resolved;
            std::string candidate =
                resolved.empty() || resolved.back() == '/' ? resolved + component : resolved + "/" + component;
            if (searching && !Exists(candidate) && component != "." && component != "..")
            {
                std::string match = FindNoCase(folder, component);
                if (!match.empty())
                    candidate = resolved.empty() || resolved.back() == '/' ? resolved + match : resolved + "/" + match;
                else
                    searching = false; // the rest cannot exist either
            }
            resolved = candidate;
        }
        pos = next + 1;
    }
    return resolved;
}

std::string GetTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    std::string result = folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

} // namespace os
