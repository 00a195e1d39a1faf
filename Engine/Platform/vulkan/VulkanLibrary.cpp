#include "vulkan/VulkanLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace vkdev
{
VulkanFunctions vk;

namespace
{
enum class Group
{
    Global,
    Instance,
    Window,
    Validation,
};
constexpr int kGroupCount = 4;

struct Loader
{
    std::mutex lock;
    VulkanLoaderNames names;
    bool namesSet = false;
    void* handle = nullptr;
    PFN_vkGetInstanceProcAddr getProcAddr = nullptr;
    bool resolved[kGroupCount] = {};
};

Loader& GetLoader()
{
    static Loader sLoader;
    return sLoader;
}

template <class Function>
void ResolveOne(PFN_vkGetInstanceProcAddr getProcAddr, VkInstance instance, const char* name, Function& slot,
                const char*& missing)
{
    slot = reinterpret_cast<Function>(getProcAddr(instance, name));
    if (slot == nullptr)
        missing = name;
}

// Resolves the functions of `group` into `out`; the name of the first one not answered, or null.
const char* ResolveGroup(Group group, PFN_vkGetInstanceProcAddr getProcAddr, VkInstance instance, VulkanFunctions& out)
{
    const char* missing = nullptr;
#define VH_VULKAN_RESOLVE(of, name)               \
    if (group == Group::of && missing == nullptr) \
        ResolveOne(getProcAddr, instance, "vk" #name, out.name, missing);
    VH_VULKAN_FUNCTIONS(VH_VULKAN_RESOLVE)
#undef VH_VULKAN_RESOLVE
    return missing;
}

// Makes the resolved functions of `group` the device's.
void Publish(Group group, const VulkanFunctions& from)
{
#define VH_VULKAN_PUBLISH(of, name) \
    if (group == Group::of)         \
        vk.name = from.name;
    VH_VULKAN_FUNCTIONS(VH_VULKAN_PUBLISH)
#undef VH_VULKAN_PUBLISH
}

std::string LoaderLine(const VulkanLoaderNames& names)
{
    return "the Vulkan loader " + names.library;
}

// Opens `names.library` and resolves its global functions into `out`; on failure closes it again and
// names what was missing.
bool OpenFrom(const VulkanLoaderNames& names, void*& handle, PFN_vkGetInstanceProcAddr& getProcAddr,
              VulkanFunctions& out, std::string& missing)
{
    handle = dlopen(names.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        missing = LoaderLine(names) + " cannot be opened: " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    getProcAddr = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(handle, "vkGetInstanceProcAddr"));
    const char* absent =
        getProcAddr == nullptr ? "vkGetInstanceProcAddr" : ResolveGroup(Group::Global, getProcAddr, nullptr, out);
    if (absent == nullptr && !names.alsoRequired.empty() && getProcAddr(nullptr, names.alsoRequired.c_str()) == nullptr)
        absent = names.alsoRequired.c_str();
    if (absent != nullptr)
    {
        missing = LoaderLine(names) + " has no " + absent;
        dlclose(handle);
        handle = nullptr;
        getProcAddr = nullptr;
        return false;
    }
    return true;
}
} // namespace

bool OpenVulkanLoader(std::string& missing)
{
    Loader& loader = GetLoader();
    std::lock_guard<std::mutex> guard(loader.lock);
    if (loader.handle != nullptr && !loader.namesSet)
        return true;
    void* handle = nullptr;
    PFN_vkGetInstanceProcAddr getProcAddr = nullptr;
    VulkanFunctions opened;
    if (!OpenFrom(loader.names, handle, getProcAddr, opened, missing))
        return false;
    if (loader.handle != nullptr)
    {
        // Opened already: the functions in use stay as they are.
        dlclose(handle);
        return true;
    }
    loader.handle = handle;
    loader.getProcAddr = getProcAddr;
    Publish(Group::Global, opened);
    loader.resolved[static_cast<int>(Group::Global)] = true;
    return true;
}

bool ResolveVulkanFunctions(VkInstance instance, bool window, bool validation, std::string& missing)
{
    Loader& loader = GetLoader();
    std::lock_guard<std::mutex> guard(loader.lock);
    if (loader.getProcAddr == nullptr)
    {
        missing = LoaderLine(loader.names) + " is not open";
        return false;
    }
    for (Group group : {Group::Instance, Group::Window, Group::Validation})
    {
        bool& resolved = loader.resolved[static_cast<int>(group)];
        if (resolved || (group == Group::Window && !window) || (group == Group::Validation && !validation))
            continue;
        VulkanFunctions found;
        if (const char* absent = ResolveGroup(group, loader.getProcAddr, instance, found))
        {
            // Without the messenger the validation layer still checks; its messages are only not
            // collected, as when the layer answers no messenger at all.
            if (group == Group::Validation)
                continue;
            missing = LoaderLine(loader.names) + " answers no " + absent + " for the instance";
            return false;
        }
        Publish(group, found);
        resolved = true;
    }
    return true;
}

void SetVulkanLoaderNames(const VulkanLoaderNames& names)
{
    Loader& loader = GetLoader();
    std::lock_guard<std::mutex> guard(loader.lock);
    loader.names = names;
    const VulkanLoaderNames defaults;
    loader.namesSet = names.library != defaults.library || names.alsoRequired != defaults.alsoRequired;
}
} // namespace vkdev
