#include "fmod/SndfileLibrary.h"

#include <atomic>
#include <dlfcn.h>

namespace
{

struct SndfileLoad
{
    SndfileLibrary library;
    std::string failure;
    bool loaded = false;
};

std::atomic<const char*> gSndfileFailure{""};

const SndfileLoad& SndfileLoadOnce()
{
    static const SndfileLoad sLoad = [] {
        SndfileLoad load;
        load.loaded = fmodstandin::LoadSndfileLibraryFrom(kSndfileLibraryName, load.library, load.failure);
        return load;
    }();
    return sLoad;
}

} // namespace

namespace fmodstandin
{

bool LoadSndfileLibraryFrom(const char* soname, SndfileLibrary& out, std::string& failure)
{
    out = SndfileLibrary();
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        failure = std::string(soname) + " cannot be loaded: " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    const char* missing = nullptr;
#define VH_SNDFILE_RESOLVE(name)                                                 \
    out.name = reinterpret_cast<decltype(out.name)>(dlsym(handle, "sf_" #name)); \
    if (out.name == nullptr && missing == nullptr)                               \
        missing = "sf_" #name;
    VH_SNDFILE_FUNCTIONS(VH_SNDFILE_RESOLVE)
#undef VH_SNDFILE_RESOLVE
    if (missing != nullptr)
    {
        failure = std::string(soname) + " has no " + missing + " (libsndfile 1.0.28 or newer is needed)";
        out = SndfileLibrary();
        dlclose(handle);
        return false;
    }
    return true;
}

const SndfileLibrary* LoadSndfile()
{
    const SndfileLoad& load = SndfileLoadOnce();
    if (!load.loaded)
    {
        gSndfileFailure.store(load.failure.c_str(), std::memory_order_release);
        return nullptr;
    }
    return &load.library;
}

const char* GetSndfileLoadFailure()
{
    return gSndfileFailure.load(std::memory_order_acquire);
}

} // namespace fmodstandin
