#include "resources/ResourceWriteGuard.h"

#include "core/text/String.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"

#include <mutex>
#include <vector>

namespace
{
std::mutex gRootsLock;
std::vector<std::string> gRoots;

// The path with '\' turned into '/' and one trailing '/'; empty when a component is "..".
std::string NormalisedFolder(const char* text)
{
    std::string path(text != nullptr ? text : "");
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty())
        return path;
    if (path.back() != '/')
        path.push_back('/');
    size_t start = 0;
    while (start < path.size())
    {
        const size_t end = path.find('/', start);
        if (path.compare(start, end - start, "..") == 0)
            return std::string();
        start = end + 1;
    }
    return path;
}
} // namespace

bool ResourceFolderIsWritableByScripts(const String& folder)
{
    const std::string path = NormalisedFolder(folder.c_str());
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> lock(gRootsLock);
    for (const std::string& root : gRoots)
        if (path.compare(0, root.size(), root) == 0)
            return true;
    return false;
}

bool ResourceLocationIsWritableByScripts(const ResourceConcreteLocation& location)
{
    const auto* folder = dynamic_cast<const ResourceConcreteLocation_Directory*>(&location);
    if (folder == nullptr || !folder->GetDirectory())
        return false;
    return ResourceFolderIsWritableByScripts(folder->GetDirectory()->mPath);
}

void AddScriptWritableRoot(const String& path)
{
    std::string root = NormalisedFolder(path.c_str());
    if (root.empty())
        return;
    std::lock_guard<std::mutex> lock(gRootsLock);
    gRoots.push_back(std::move(root));
}

void ClearScriptWritableRoots()
{
    std::lock_guard<std::mutex> lock(gRootsLock);
    gRoots.clear();
}
