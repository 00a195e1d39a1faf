#pragma once

// A walk-box floor (support/WalkBoxGrid.h) converted and put into the object cache under a name new
// to each call (the cache outlives each test), reached through the handle returned.

#include <string>
#include <vector>

#include "resources/Handle.h"
#include "resources/ObjCacheMgr.h"
#include "scene/WalkBoxes.h"
#include "support/WalkBoxGrid.h"

inline Handle<WalkBoxes> CacheWalkBoxGrid(const char* stem, int side, const std::vector<WalkBoxCell>& holes = {})
{
    static int sRun = 0;
    const std::string name = std::string(stem) + std::to_string(++sRun) + ".wbox";
    auto* boxes = new WalkBoxes(MakeWalkBoxGrid(side, holes));
    boxes->ConvertQuads();
    const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, boxes, GetMetaClassDescription<WalkBoxes>());
    return Handle<WalkBoxes>(address);
}
