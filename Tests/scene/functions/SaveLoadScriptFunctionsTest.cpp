// The runtime-property-set script functions: a set asked for by name is one set under any case of
// the name, readable from scripts; clearing empties the sets someone still holds and releases the
// others.

#include <gtest/gtest.h>

#include <string>

#include "../SceneTestSupport.h"
#include "resources/ObjCacheMgr.h"
#include "scene/RuntimePropertySets.h"
#include "script/host/ScriptManager.h"

namespace
{
class SaveLoadScriptFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override { BootScripting(false, false); }
    void TearDown() override { ShutdownScripting(); }
};

TEST_F(SaveLoadScriptFunctionsTest, ANameGivesOneRuntimeSetThatScriptsRead)
{
    EXPECT_EQ(scenetest::FirstScriptResult("a = SaveLoadGetRuntimeProperties('\"Hero:e2e.scene\" Runtime Properties') "
                                           "b = SaveLoadGetRuntimeProperties('\"HERO:E2E.SCENE\" Runtime Properties') "
                                           "return tostring(a ~= nil and a == b)"),
              "true");
    Handle<PropertySet> held = GetOrCreateCachePropertySet(Symbol("\"Hero:e2e.scene\" Runtime Properties"));
    ASSERT_NE(held.GetObject(), nullptr);
    held.GetObject()->SetKeyValue(Symbol("e2e value"), 0.0f);
    EXPECT_EQ(scenetest::FirstScriptResult("return PropertyGet(a, 'e2e value')"), "0");
    // A number names a set by its text; without a name there is no set.
    EXPECT_EQ(scenetest::FirstScriptResult("return tostring(SaveLoadGetRuntimeProperties(12) == "
                                           "SaveLoadGetRuntimeProperties('12'))"),
              "true");
    EXPECT_EQ(scenetest::FirstScriptResult("return tostring(SaveLoadGetRuntimeProperties())"), "nil");
}

TEST_F(SaveLoadScriptFunctionsTest, ClearingEmptiesHeldSetsAndReleasesTheRest)
{
    const Symbol heldName("saveload_test_held");
    const Symbol looseName("saveload_test_loose");
    Handle<PropertySet> held = GetOrCreateCachePropertySet(heldName);
    held.GetObject()->SetKeyValue(Symbol("saveload key"), 3);
    held.GetObject()->mPropertyFlags.Set(PropertySet::ePropFlag_DontSaveInSaveGames);
    GetOrCreateCachePropertySet(looseName).GetObject()->SetKeyValue(Symbol("saveload key"), 4);
    ASSERT_TRUE(ObjCacheMgr::Get()->IsCached(ResourceAddress(looseName, ResourceAddress::eScheme_VHCache)));

    scenetest::FirstScriptResult("SaveLoadClearRuntimeProperties()");
    EXPECT_EQ(held.GetObject()->GetNumKeys(false), 0);
    EXPECT_FALSE(held.GetObject()->mPropertyFlags.Test(PropertySet::ePropFlag_DontSaveInSaveGames));
    EXPECT_EQ(GetOrCreateCachePropertySet(heldName).GetObject(), held.GetObject());
    EXPECT_FALSE(ObjCacheMgr::Get()->IsCached(ResourceAddress(looseName, ResourceAddress::eScheme_VHCache)));
    DiscardCachePropertySet(held);
}
} // namespace
