// The PC platform's achievement table without an active store client, the reset texture of the
// platform data (taken only from a texture handle, let go with the platform's resources), and the
// game-window query of the system messages.

#include "app/Platform_PC.h"
#include "app/headless/GameWindow_WTL.h"
#include "app/platform/Platform.h"
#include "app/platform/PlatformData.h"
#include "app/platform/SystemMessageCollectionBase.h"
#include "containers/DCArray.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/PropertySet.h"
#include "scene/agent/AgentPropertySets.h"

#include "lua.hpp"

#include <gtest/gtest.h>

namespace
{

// The number of entries of the table on top of the stack (array part and hash part).
int CountTableEntries(lua_State* L)
{
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        lua_pop(L, 1);
        ++count;
    }
    return count;
}

// A description carrying the texture handle's name, over the handle's object functions: the
// platform data recognises the value by that name.
MetaClassDescription* TextureHandleLookalike()
{
    static MetaClassDescription sDescription;
    if (sDescription.mpVTable == nullptr)
        BeginDescription(&sDescription, "Handle<QXTexture>", MetaClassDescription::eFlag_Handle,
                         static_cast<int32_t>(sizeof(HandleBase)), &MetaDetail::ObjectFunctionsOf<HandleBase>::kTable);
    return &sDescription;
}

} // namespace

TEST(PlatformAchievements, WithoutAStoreClientTheTableIsEmpty)
{
    lua_State* L = luaL_newstate();
    Platform_PC platform;
    DCArray<String> names;
    names.Push(String("ACH_FIRST"));
    names.Push(String("chapter.two"));
    const DCArray<String>* const lists[] = {nullptr, &names};
    for (const DCArray<String>* list : lists)
        for (int round = 0; round < 2; ++round)
        {
            lua_settop(L, 0);
            lua_pushinteger(L, 7); // below what the platform pushes
            platform.GetAchievements(L, list);
            ASSERT_EQ(lua_gettop(L), 2) << (list ? "names" : "no names");
            ASSERT_TRUE(lua_istable(L, -1));
            EXPECT_EQ(CountTableEntries(L), 0);
            EXPECT_EQ(lua_tointeger(L, 1), 7);
        }
    lua_close(L);
}

TEST(PlatformResetTexture, TakenOnlyFromATextureHandleAndReleasedWithTheResources)
{
    Handle<PropertySet> record = GetOrCreateCachePropertySet(Symbol("reset_texture_stand_in.prop"));
    ASSERT_FALSE(record.IsEmpty());
    const struct
    {
        const char* name;
        bool textureHandle; // otherwise a text naming the texture
        bool taken;
    } cases[] = {
        {"a text", false, false},
        {"a texture handle", true, true},
    };
    for (const auto& c : cases)
    {
        PlatformData& data = Platform::GetPlatformData();
        data.resetTexture.Clear();
        PropertySet set;
        if (c.textureHandle)
            set.SetKeyValueIfAbsent(Symbol("Reset Texture"), &static_cast<const HandleBase&>(record),
                                    TextureHandleLookalike(), true);
        else
            set.SetKeyValue(Symbol("Reset Texture"), String("reset.d3dtx"));
        data.ReadFrom(set);
        EXPECT_EQ(Platform::GetResetTexture().GetHandleObjectInfo() == record.GetHandleObjectInfo(), c.taken) << c.name;
        EXPECT_EQ(Platform::GetResetTexture().IsEmpty(), !c.taken) << c.name;
        set.ClearKeys(true);
        Platform::ReleaseResources();
        EXPECT_TRUE(Platform::GetResetTexture().IsEmpty()) << c.name;
    }
}

TEST(SystemMessageCollection, HasGameWindowFollowsTheWindow)
{
    GameWindow_WTL::Destroy();
    EXPECT_FALSE(HasGameWindow());
    ASSERT_NE(GameWindow_WTL::Create(nullptr), nullptr);
    EXPECT_TRUE(HasGameWindow());
    GameWindow_WTL::Destroy();
    EXPECT_FALSE(HasGameWindow());
}
