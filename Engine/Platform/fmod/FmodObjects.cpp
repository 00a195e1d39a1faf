#include "fmod/FmodObjects.h"

#include "fmod/FmodMemory.h"

#include <unordered_map>

namespace
{
struct FmodObjectTable
{
    std::unordered_map<uintptr_t, std::unique_ptr<fmodstandin::Object>> objects;
    // Handles count up in steps of 16 from a non-zero base and are never reused.
    uintptr_t nextHandle = 0x10000;
};

FmodObjectTable& FmodObjectTableInstance()
{
    static FmodObjectTable table;
    return table;
}
} // namespace

namespace fmodstandin
{

std::recursive_mutex& ObjectLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void* AddObject(std::unique_ptr<Object> object, uint64_t bytes)
{
    std::lock_guard<std::recursive_mutex> lock(ObjectLock());
    if (!ChargeMemory(bytes))
        return nullptr;
    object->chargedBytes = bytes;
    FmodObjectTable& table = FmodObjectTableInstance();
    const uintptr_t handle = table.nextHandle;
    table.nextHandle += 16;
    table.objects.emplace(handle, std::move(object));
    return reinterpret_cast<void*>(handle);
}

Object* FindObject(const void* handle, ObjectKind kind)
{
    std::lock_guard<std::recursive_mutex> lock(ObjectLock());
    return FindObjectHeld(handle, kind);
}

Object* FindObjectHeld(const void* handle, ObjectKind kind)
{
    auto& objects = FmodObjectTableInstance().objects;
    auto it = objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == objects.end() || it->second->kind != kind)
        return nullptr;
    return it->second.get();
}

void RemoveObject(const void* handle)
{
    std::lock_guard<std::recursive_mutex> lock(ObjectLock());
    auto& objects = FmodObjectTableInstance().objects;
    auto it = objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == objects.end())
        return;
    ReleaseMemory(it->second->chargedBytes);
    objects.erase(it);
}

} // namespace fmodstandin
