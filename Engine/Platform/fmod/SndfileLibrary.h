#pragma once

// libsndfile loaded at run time, on the first sound opened: a run that opens no sound never maps it
// nor its codec libraries (Vorbis, FLAC, Opus, MPEG), so its start-up has none of their relocations.
// The library is Debian's libsndfile1 (its soname below); once loaded it stays for the life of the
// process. Its types and constants come from its header; its functions only through this table.

#include <sndfile.h>

#include <string>

#define VH_SNDFILE_FUNCTIONS(X) \
    X(open_virtual)             \
    X(close)                    \
    X(readf_float)              \
    X(seek)                     \
    X(command)                  \
    X(strerror)

// The libsndfile functions the stand-in calls, each named without its sf_ prefix.
struct SndfileLibrary
{
#define VH_SNDFILE_FUNCTION_POINTER(name) decltype(&sf_##name) name = nullptr;
    VH_SNDFILE_FUNCTIONS(VH_SNDFILE_FUNCTION_POINTER)
#undef VH_SNDFILE_FUNCTION_POINTER
};

// The soname of Debian's libsndfile runtime.
inline constexpr const char* kSndfileLibraryName = "libsndfile.so.1";

namespace fmodstandin
{
// Loads libsndfile on the first ask (later asks answer at once); null when it cannot be loaded or
// lacks a function (GetSndfileLoadFailure says why).
const SndfileLibrary* LoadSndfile();
// Why the load failed: the library and the loader's reason ("" while it has not failed).
const char* GetSndfileLoadFailure();
// Loads the named library into `out`; false with the reason in `failure` when it cannot be loaded
// or lacks one of the functions (the library is then not kept).
bool LoadSndfileLibraryFrom(const char* soname, SndfileLibrary& out, std::string& failure);
} // namespace fmodstandin
