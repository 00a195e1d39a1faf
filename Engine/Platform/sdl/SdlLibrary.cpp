#include "sdl/SdlLibrary.h"

#include <atomic>
#include <dlfcn.h>

namespace
{

struct SdlLoad
{
    SdlLibrary library;
    std::string failure;
    bool loaded = false;
};

std::atomic<const SdlLibrary*> gLoadedSdl{nullptr};
std::atomic<const char*> gSdlFailure{""};

const SdlLoad& SdlLoadOnce()
{
    static const SdlLoad sLoad = [] {
        SdlLoad load;
        load.loaded = LoadSdlLibraryFrom(kSdlLibraryName, load.library, load.failure);
        return load;
    }();
    return sLoad;
}

} // namespace

bool LoadSdlLibraryFrom(const char* soname, SdlLibrary& out, std::string& failure)
{
    out = SdlLibrary();
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        failure = std::string(soname) + " cannot be loaded: " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    const char* missing = nullptr;
#define VH_SDL_RESOLVE(name)                                                      \
    out.name = reinterpret_cast<decltype(out.name)>(dlsym(handle, "SDL_" #name)); \
    if (out.name == nullptr && missing == nullptr)                                \
        missing = "SDL_" #name;
    VH_SDL_FUNCTIONS(VH_SDL_RESOLVE)
#undef VH_SDL_RESOLVE
    if (missing != nullptr)
    {
        failure = std::string(soname) + " has no " + missing + " (SDL 2.24 or newer is needed)";
        out = SdlLibrary();
        dlclose(handle);
        return false;
    }
    return true;
}

const SdlLibrary* LoadSdl()
{
    const SdlLoad& load = SdlLoadOnce();
    if (!load.loaded)
    {
        gSdlFailure.store(load.failure.c_str(), std::memory_order_release);
        return nullptr;
    }
    gLoadedSdl.store(&load.library, std::memory_order_release);
    return &load.library;
}

const SdlLibrary* LoadedSdl()
{
    return gLoadedSdl.load(std::memory_order_acquire);
}

const char* GetSdlLoadFailure()
{
    return gSdlFailure.load(std::memory_order_acquire);
}
