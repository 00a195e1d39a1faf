#include "app/platform/FolderTreeMount.h"

#include "core/diag/Diagnostics.h"
#include "resources/ResourceDirectory.h"
#include "resources/framer/ResourceFramer.h"

#include <deque>
#include <utility>

FolderTreeMountResult MountFolderTree(const String& root, int32_t maxDepth, int32_t maxFolders)
{
    FolderTreeMountResult result;
    if (maxFolders < 1)
        return result;
    Ptr<ResourceDirectory> rootDirectory = ResourceDirectory::Create(root, false);
    ResourceFileNameSet children;
    if (!rootDirectory || !rootDirectory->ListSubdirectories(children, nullptr))
        return result; // no such folder
    std::deque<std::pair<Ptr<ResourceDirectory>, int32_t>> waiting;
    waiting.emplace_back(rootDirectory, 0);
    InjectLocationIntoResourceSystem(rootDirectory);
    result.mounted = 1;
    // The root's subfolders were just listed to see that it is there: that listing is its first
    // round's, not a second one.
    bool childrenListed = true;
    while (!waiting.empty() && !result.countCut)
    {
        const Ptr<ResourceDirectory> directory = waiting.front().first;
        const int32_t depth = waiting.front().second;
        waiting.pop_front();
        if (!childrenListed)
        {
            children.clear();
            if (!directory->ListSubdirectories(children, nullptr))
                continue;
        }
        childrenListed = false;
        if (children.empty())
            continue;
        if (depth >= maxDepth)
        {
            result.depthCut = true;
            continue;
        }
        for (const String& path : children)
        {
            if (result.mounted >= maxFolders)
            {
                result.countCut = true;
                break;
            }
            Ptr<ResourceDirectory> child = ResourceDirectory::Create(path, false);
            if (!child)
                continue;
            waiting.emplace_back(child, depth + 1);
            InjectLocationIntoResourceSystem(child);
            ++result.mounted;
        }
    }
    if (result.depthCut || result.countCut)
        EngineLog(LogLevel::Report, "Platform", "Mounting %s stopped at %d folders (%s)\n", root.c_str(),
                  result.mounted, result.countCut ? "folder limit" : "depth limit");
    return result;
}
