#include "os/UserFolders.h"

#include "os/SystemDescription.h"

#include <cstdlib>
#include <cstring>

namespace os
{

namespace
{

void TrimTrailingSlashes(std::string& path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
}

} // namespace

std::string GetEnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string GetUserConfigFolder()
{
    std::string folder = GetEnvironmentText("XDG_CONFIG_HOME");
    if (folder.empty() || folder[0] != '/')
    {
        const std::string home = GetEnvironmentText("HOME");
        if (home.empty() || home[0] != '/')
            return std::string();
        folder = home + "/.config";
    }
    TrimTrailingSlashes(folder);
    return folder;
}

std::string FindUserDirsEntry(const std::string& text, const char* entryName, const std::string& home)
{
    const size_t nameLength = std::strlen(entryName);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, nameLength, entryName) != 0 || line.size() < nameLength + 3 || line[nameLength] != '=' ||
            line[nameLength + 1] != '"' || line.back() != '"')
            continue;
        std::string value = line.substr(nameLength + 2, line.size() - nameLength - 3);
        if (value.find('"') != std::string::npos)
            continue;
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
        {
            if (home.empty())
                continue;
            value = home + value.substr(5);
        }
        if (value.empty() || value[0] != '/')
            continue;
        TrimTrailingSlashes(value);
        return value;
    }
    return std::string();
}

std::string GetUserDocumentsFolder()
{
    const std::string home = GetEnvironmentText("HOME");
    const std::string config = GetUserConfigFolder();
    if (!config.empty())
    {
        const std::string text = ReadSmallTextFile((config + "/user-dirs.dirs").c_str(), 64 * 1024);
        const std::string documents = FindUserDirsEntry(text, "XDG_DOCUMENTS_DIR", home);
        if (!documents.empty())
            return documents;
    }
    if (home.empty() || home[0] != '/')
        return std::string();
    std::string folder = home;
    TrimTrailingSlashes(folder);
    return folder + "/Documents";
}

} // namespace os
