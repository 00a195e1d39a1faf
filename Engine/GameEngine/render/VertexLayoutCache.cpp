#include "render/VertexLayoutCache.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace
{
struct SharedVertexLayoutTable
{
    std::mutex mLock;
    std::multimap<uint64_t, std::unique_ptr<GFXPlatformVertexLayout>> mLayouts;
};

SharedVertexLayoutTable& SharedVertexLayouts()
{
    static SharedVertexLayoutTable sTable;
    return sTable;
}

bool IsSameVertexLayout(const GFXPlatformVertexLayout& a, const GFXPlatformVertexLayout& b)
{
    return std::memcmp(&a, &b, sizeof(GFXPlatformVertexLayout)) == 0;
}
} // namespace

const GFXPlatformVertexLayout* GetSharedVertexLayout(const GFXPlatformVertexLayout& key)
{
    const uint64_t hash = HashPlatformVertexLayout(0, key);
    SharedVertexLayoutTable& table = SharedVertexLayouts();
    std::lock_guard<std::mutex> lock(table.mLock);
    auto [first, last] = table.mLayouts.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (IsSameVertexLayout(*it->second, key))
            return it->second.get();
    std::unique_ptr<GFXPlatformVertexLayout> copy(new (std::nothrow) GFXPlatformVertexLayout(key));
    if (!copy)
        return nullptr;
    const GFXPlatformVertexLayout* record = copy.get();
    try
    {
        table.mLayouts.emplace(hash, std::move(copy));
    }
    catch (...)
    {
        return nullptr;
    }
    return record;
}

size_t GetSharedVertexLayoutCount()
{
    SharedVertexLayoutTable& table = SharedVertexLayouts();
    std::lock_guard<std::mutex> lock(table.mLock);
    return table.mLayouts.size();
}
