#pragma once

// Mounting a folder and the folders beneath it as game data, within limits: a working folder may be
// a home folder or a disk root, so the walk stops at a depth and a folder count and says so. Links
// to folders are never followed (the folder listing does not report them).

#include "core/text/String.h"

#include <cstdint>

struct FolderTreeMountResult
{
    int32_t mounted = 0;   // folders handed to the resource framer, the root included
    bool depthCut = false; // a folder below the depth limit was left out
    bool countCut = false; // the walk stopped at the folder limit
};

// Hands the root folder and its sub-folders, breadth first, to the resource framer, down to
// maxDepth levels below the root and at most maxFolders folders in all. A cut walk is logged.
// Nothing is mounted when the root is not a folder that can be listed.
FolderTreeMountResult MountFolderTree(const String& root, int32_t maxDepth, int32_t maxFolders);
