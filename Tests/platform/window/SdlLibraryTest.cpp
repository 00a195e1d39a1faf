// SDL loaded at run time: the installed library gives every function of the table, and a library
// that cannot be loaded, or that lacks a function, is refused with a reason that names it.
#include "sdl/SdlLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(SdlLibrary, TheInstalledLibraryGivesEveryFunction)
{
    SdlLibrary library;
    std::string failure;
    ASSERT_TRUE(LoadSdlLibraryFrom(kSdlLibraryName, library, failure)) << failure;
#define VH_SDL_EXPECT_RESOLVED(name) EXPECT_NE(library.name, nullptr) << "SDL_" #name;
    VH_SDL_FUNCTIONS(VH_SDL_EXPECT_RESOLVED)
#undef VH_SDL_EXPECT_RESOLVED
    const SdlLibrary* shared = LoadSdl();
    ASSERT_NE(shared, nullptr) << GetSdlLoadFailure();
    EXPECT_EQ(LoadedSdl(), shared);
    EXPECT_STREQ(GetSdlLoadFailure(), "");
    // The same library as the one this program links: one SDL, one state.
    EXPECT_EQ(shared->WasInit, library.WasInit);
}

TEST(SdlLibrary, RefusedLibrariesSayWhy)
{
    const struct
    {
        const char* soname;
        const char* reason;
    } cases[] = {
        {"libvh-no-such-sdl.so.0", "libvh-no-such-sdl.so.0 cannot be loaded: "},
        // A library that loads but is no SDL.
        {"libz.so.1", "libz.so.1 has no SDL_InitSubSystem"},
    };
    for (const auto& c : cases)
    {
        SdlLibrary library;
        std::string failure;
        EXPECT_FALSE(LoadSdlLibraryFrom(c.soname, library, failure)) << c.soname;
        EXPECT_EQ(failure.rfind(c.reason, 0), 0u) << failure;
        EXPECT_EQ(library.InitSubSystem, nullptr) << c.soname;
    }
}

} // namespace
