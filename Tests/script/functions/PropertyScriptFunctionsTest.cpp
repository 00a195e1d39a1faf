// The property-set script functions: creating, reading and assigning keys (types, locality, the
// save-game flags), where keys live, parents, imports, and the results for sets that cannot be had.

#include "PropertyScriptTestSupport.h"

#include <string>
#include <utility>

#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"

namespace
{
class PropertyScriptFunctionsTest : public PropertyScriptTest
{
};
} // namespace

TEST_F(PropertyScriptFunctionsTest, CreateChoosesTheTypeAndResetsLocalKeys)
{
    ExpectAllTrue({
        "PropertyCreate(s, 'n', 'int', 5) return PropertyGet(s, 'n') == 5",
        "return PropertyGetKeyType(s, 'n') == StringToSymbol('int32')",
        "PropertyCreate(s, 'f', 'float', 2.5) return PropertyGet(s, 'f') == 2.5",
        // A key the set holds locally takes the new type's default value before argument 4.
        "PropertyCreate(s, 'f', 'float') return PropertyGet(s, 'f') == 0",
        "PropertyCreate(s, 'f', 'float', 7) return PropertyGet(s, 'f') == 7",
        "PropertyCreate(s, 'name', 'String', 'hero') return PropertyGet(s, 'name') == 'hero'",
    });
    mLog.Clear();
    EXPECT_EQ(Run("PropertyCreate(s, 'bad', 'nosuchtype', 1) return PropertyExists(s, 'bad')"), "false");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
    // Parents are not touched: the key is created in the set itself.
    EXPECT_EQ(Run("PropertyCreate(s, 'deep', 'float', 1) return PropertyExists(p, 'deep')"), "false");
}

TEST_F(PropertyScriptFunctionsTest, ManyKeysThroughParentsReadBackTheirOwnValues)
{
    // Keys named by many texts, read twice from two parents up and locally: each gives its own value.
    const int count = 600;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "key" + std::to_string(i);
        mGrand.SetKeyValue(Symbol(name.c_str()), static_cast<float>(i));
        mSet.SetKeyValue(Symbol(("own" + name).c_str()), static_cast<float>(-i));
    }
    const std::string chunk = "local wrong = 0 for pass = 1, 2 do for i = 0, " + std::to_string(count - 1) +
                              " do if PropertyGet(s, 'key' .. i) ~= i or PropertyGet(s, 'ownkey' .. i) ~= -i then "
                              "wrong = wrong + 1 end end end return wrong";
    EXPECT_EQ(Run(chunk.c_str()), "0");
    EXPECT_EQ(Run("return PropertyGet(s, 'KEY7') .. ' ' .. tostring(PropertyGet(s, 'key' .. 600))"), "7 nil");
}

TEST_F(PropertyScriptFunctionsTest, ReadsThroughParentsFollowEveryChangeBetweenThem)
{
    // Each chunk reads the key, changes what a read through the parents finds and reads again.
    mGrand.SetKeyValue(Symbol("speed"), 2.0f);
    mOther.SetKeyValue(Symbol("speed"), 5.0f);
    // The change, then the values read before and after it.
    const std::pair<const char*, const char*> cases[] = {
        {"PropertyCreate(p, 'speed', 'float', 3)", "2 3"},
        {"PropertySet(p, 'speed', 4)", "3 4"},
        {"PropertyRemove(p, 'speed')", "4 2"},
        {"PropertyAddGlobal(p, o) PropertyMoveGlobalToFront(p, o)", "2 5"},
        {"PropertyMoveGlobalToFront(p, g)", "5 2"},
        {"PropertyRemoveGlobal(p, g, 1)", "2 5"},
        {"PropertyClearGlobals(p)", "5 nil"},
        {"PropertyAddGlobal(p, g)", "nil 2"},
        {"PropertyClearKeys(g)", "2 nil"},
    };
    for (const auto& [change, result] : cases)
    {
        const std::string chunk = std::string("local before = tostring(PropertyGet(s, 'speed')) ") + change +
                                  " return before .. ' ' .. tostring(PropertyGet(s, 'speed'))";
        EXPECT_EQ(Run(chunk.c_str()), result) << change;
    }
    // A table that is no script object reads nothing, with a report.
    mLog.Clear();
    EXPECT_EQ(Run("return tostring(PropertyGet({}, 'speed'))"), "nil");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
}

TEST_F(PropertyScriptFunctionsTest, AssignmentsFollowTheKeysThatExist)
{
    mGrand.SetKeyValue(Symbol("speed"), 2.0f);
    mSet.SetKeyValue(Symbol("own"), 1.0f);
    const struct
    {
        const char* chunk;
        const char* result;
        size_t errors; // "ScriptError" reports
        size_t plain;  // reports without a category
    } cases[] = {
        // A key only a parent holds is stored in the set itself; the parent keeps its value.
        {"PropertySet(s, 'speed', 4) return PropertyGet(s, 'speed') .. ' ' .. PropertyGet(g, 'speed')", "4 2", 0, 0},
        {"return PropertyIsLocal(s, 'speed')", "true", 0, 0},
        // A key that exists nowhere is not created.
        {"PropertySet(s, 'nowhere', 1) return PropertyExists(s, 'nowhere')", "false", 0, 1},
        {"PropertySet(s, 'own', nil) return PropertyGet(s, 'own')", "1", 0, 0},
        {"PropertySet(s, 'own') return PropertyGet(s, 'own')", "1", 1, 0},
        {"PropertySet(s, 'own', {}) return PropertyGet(s, 'own')", "1", 1, 0},
        {"PropertySet(s, 'own', '3') return PropertyGet(s, 'own')", "3", 0, 0},
    };
    for (const auto& c : cases)
    {
        mLog.Clear();
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
        EXPECT_EQ(mLog.TextsOf("ScriptError").size(), c.errors) << c.chunk;
        EXPECT_EQ(mLog.TextsOf("").size(), c.plain) << c.chunk;
    }
}

TEST_F(PropertyScriptFunctionsTest, AssignmentsMarkTheSetForSaveGamesUnlessExcluded)
{
    const struct
    {
        uint32_t flags;
        bool marked;
    } cases[] = {
        {0, true},
        {PropertySet::ePropFlag_DontSaveInSaveGames, false},
        {PropertySet::ePropFlag_RunTime, false},
        {0x80, false},
    };
    for (const auto& c : cases)
    {
        mOther.mPropertyFlags = Flags(c.flags);
        mOther.SetKeyValue(Symbol("v"), 1.0f);
        // Nil stores nothing but marks the set all the same.
        Run("PropertySet(o, 'v', nil)");
        EXPECT_EQ(mOther.mPropertyFlags.Test(PropertySet::ePropFlag_SaveInSaveGames), c.marked) << c.flags;
    }
    mOther.mPropertyFlags = Flags(PropertySet::ePropFlag_SaveInSaveGames);
    Run("PropertyDontSaveInSaveGames(o) PropertySet(o, 'v', 2)");
    EXPECT_FALSE(mOther.mPropertyFlags.Test(PropertySet::ePropFlag_SaveInSaveGames));
    EXPECT_TRUE(mOther.mPropertyFlags.Test(PropertySet::ePropFlag_DontSaveInSaveGames));
}

TEST_F(PropertyScriptFunctionsTest, ExistenceLocalityAndWhereKeysLive)
{
    mGrand.SetKeyValue(Symbol("far"), 1.0f);
    mParent.SetKeyValue(Symbol("near"), 1.0f);
    mSet.SetKeyValue(Symbol("near"), 2.0f);
    mSet.SetKeyValue(Symbol("mine"), 3.0f);
    ExpectAllTrue({
        "return PropertyExists(s, 'far') and not PropertyExists(s, 'far', false)",
        "return PropertyExists(s, 'mine', false) and not PropertyExists(s, 'absent')",
        "return PropertyIsLocal(s, 'near') and not PropertyIsLocal(s, 'far')",
        // The defining set is the first parent that has the key; the value's set is the set itself.
        "return rawequal(PropertyGetKeyPropertySet(s, 'near'), p)",
        "return rawequal(PropertyGetValuePropertySet(s, 'near'), s)",
        "return rawequal(PropertyGetKeyPropertySet(s, 'far'), g) and rawequal(PropertyGetValuePropertySet(s, 'far'), "
        "g)",
        "return rawequal(PropertyGetKeyPropertySet(s, 'mine'), s)",
        "return PropertyGetValuePropertySet(s, 'absent') == nil",
        "return PropertyGetKeyType(s, 'absent') == nil",
        "return PropertyGetKeyType(s, 'far') == StringToSymbol('float')",
    });
}

TEST_F(PropertyScriptFunctionsTest, MakeLocalCopiesAnInheritedValueOnce)
{
    mGrand.SetKeyValue(Symbol("far"), 5.0f);
    mSet.SetKeyValue(Symbol("mine"), 3.0f);
    mLog.Clear();
    EXPECT_EQ(Run("return PropertyMakeLocal(s, 'mine')"), "false");
    EXPECT_EQ(Run("return PropertyMakeLocal(s, 'far')"), "true");
    EXPECT_TRUE(mSet.mPropertyFlags.Test(PropertySet::ePropFlag_SaveInSaveGames));
    EXPECT_EQ(Run("return PropertyMakeLocal(s, 'far')"), "false");
    EXPECT_EQ(Run("return PropertyIsLocal(s, 'far') and PropertyGet(s, 'far') == 5"), "true");
    EXPECT_TRUE(mLog.TextsOf("ScriptError").empty());
    EXPECT_EQ(Run("return PropertyMakeLocal(s, 'absent')"), "false");
    EXPECT_EQ(mLog.TextsOf("ScriptError").size(), 1u);
}

TEST_F(PropertyScriptFunctionsTest, KeysAndTheirCounts)
{
    mGrand.SetKeyValue(Symbol("a"), 1.0f);
    mGrand.SetKeyValue(Symbol("shared"), 1.0f);
    mParent.SetKeyValue(Symbol("shared"), 1.0f);
    mSet.SetKeyValue(Symbol("b"), 1.0f);
    Set<Symbol> expected;
    mSet.GetKeys(expected, true);
    ASSERT_EQ(expected.size(), 3u);
    std::string order;
    for (const Symbol& key : expected)
        order += std::string(key.AsString()) + " ";
    EXPECT_EQ(Run("local t = PropertyGetKeys(s) local out = '' "
                  "for i = 1, #t do out = out .. SymbolToCRC(t[i]) .. ' ' end return out"),
              order);
    ExpectAllTrue({
        "return #PropertyKeys(s) == 3",
        "return PropertyNumKeys(s) == 1 and PropertyNumKeys(s, true) == 4",
        "local t = PropertyGetKeys(o) return type(t) == 'table' and #t == 0",
        "PropertyRemove(s, 'b') return PropertyNumKeys(s) == 0",
        "PropertyClearKeys(p) return PropertyNumKeys(p) == 0 and PropertyNumKeys(s, true) == 2",
    });
}

TEST_F(PropertyScriptFunctionsTest, ParentsCalledGlobals)
{
    mParent.SetKeyValue(Symbol("k"), 1.0f);
    mOther.SetKeyValue(Symbol("k"), 2.0f);
    ExpectAllTrue({
        "return PropertyHasGlobal(s, p) and PropertyHasGlobal(s, g) and not PropertyHasGlobal(s, g, false)",
        "return PropertyHasGlobal(s, s) and not PropertyHasGlobal(s, o)",
        // The set itself and an ancestor are refused.
        "PropertyAddGlobal(s, s) PropertyAddGlobal(s, g) return #PropertyGetGlobals(s) == 1",
        "PropertyAddGlobal(s, o) return #PropertyGetGlobals(s) == 2 and PropertyGet(s, 'k') == 1",
        "PropertyMoveGlobalToFront(s, o) return PropertyGet(s, 'k') == 2",
        "PropertyMoveGlobalToFront(s, g) return PropertyGet(s, 'k') == 2",
        "PropertyClearGlobals(s) return #PropertyGetGlobals(s) == 0 and PropertyGet(s, 'k') == nil",
        "local t = PropertyGetGlobals(p) return #t == 1 and rawequal(t[1], g)",
    });
}

TEST_F(PropertyScriptFunctionsTest, RemovingAParentByMode)
{
    const struct
    {
        const char* call;
        bool keepsOwnKey;
    } cases[] = {
        {"PropertyRemoveGlobal(s, p, 1)", true},   {"PropertyRemoveGlobal(s, p, 2)", false},
        {"PropertyRemoveGlobal(s, p)", false},     {"PropertyRemoveGlobal(s, p, 7)", false},
        {"PropertyRemoveGlobal(s, p, 1.9)", true},
    };
    mParent.SetKeyValue(Symbol("k"), 1.0f);
    for (const auto& c : cases)
    {
        ASSERT_EQ(Run("PropertyAddGlobal(s, p) PropertySet(s, 'k', 5) return PropertyIsLocal(s, 'k')"), "true");
        Run(c.call);
        EXPECT_EQ(Run("return PropertyHasGlobal(s, p)"), "false") << c.call;
        EXPECT_EQ(mSet.ExistKey(Symbol("k"), false), c.keepsOwnKey) << c.call;
        mSet.RemoveKey(Symbol("k"));
    }
}

TEST_F(PropertyScriptFunctionsTest, ImportsWithAndWithoutTheSourcesParents)
{
    mGrand.SetKeyValue(Symbol("inherited"), 1.0f);
    mSet.SetKeyValue(Symbol("own"), 2.0f);
    PropertySet localOnly;
    Bind("dst", localOnly);
    ExpectAllTrue({
        "PropertyImportLocalKeyValues(dst, s) return PropertyGet(dst, 'own') == 2",
        "return PropertyGet(dst, 'inherited') == nil and #PropertyGetGlobals(dst) == 0",
        "PropertyImportKeyValues(o, s) return PropertyGet(o, 'own') == 2 and PropertyGet(o, 'inherited') == 1",
        "return PropertyHasGlobal(o, p, false)",
    });
    ForgetScriptObject(localOnly);
}

TEST_F(PropertyScriptFunctionsTest, RuntimeContainersAndModifiedSets)
{
    mSet.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
    DCArray<int32_t> numbers;
    mParent.SetKeyValue(Symbol("list"), numbers);
    mSet.SetKeyValue(Symbol("n"), 1.0f);
    ExpectAllTrue({
        "return rawequal(PropertySetIsRuntime(s), s) and PropertySetIsRuntime(p) == nil",
        "return PropertyIsContainer(s, 'list') and not PropertyIsContainer(s, 'n')",
        "return not PropertyIsContainer(s, 'absent')",
    });
    // A run-time set is marked changed, and so are the sets that inherit from it.
    mParent.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
    for (PropertySet* set : {&mSet, &mParent, &mOther})
        set->mModifiedFlags = 0;
    Run("PropertySetModified(p, 'n') PropertySetModified(o, 'n')");
    EXPECT_NE(mParent.mModifiedFlags & PropertySet::eMod_Dirty, 0u);
    EXPECT_NE(mSet.mModifiedFlags & PropertySet::eMod_Dirty, 0u);
    EXPECT_EQ(mOther.mModifiedFlags & PropertySet::eMod_Dirty, 0u);
}

TEST_F(PropertyScriptFunctionsTest, ASetThatCannotBeHadGivesTheNeutralResult)
{
    const struct
    {
        const char* chunk;
        const char* result;
    } cases[] = {
        {"return PropertyGet('no_such_set', 'k')", "nil"},
        {"return PropertyExists('no_such_set', 'k')", "false"},
        {"return PropertyIsLocal('no_such_set', 'k')", "false"},
        {"return PropertyMakeLocal('no_such_set', 'k')", "false"},
        {"return PropertyGetKeyType('no_such_set', 'k')", "nil"},
        {"return PropertyGetKeyPropertySet('no_such_set', 'k')", "nil"},
        {"return PropertyGetValuePropertySet('no_such_set', 'k')", "nil"},
        {"return PropertyIsContainer('no_such_set', 'k')", "false"},
        {"return PropertyGetKeys('no_such_set')", "nil"},
        {"return PropertyKeys('no_such_set')", "nil"},
        {"return PropertyNumKeys('no_such_set')", "nil"},
        {"return PropertySetIsRuntime('no_such_set')", "nil"},
        {"return PropertyHasGlobal('no_such_set', s)", "false"},
        {"return PropertyHasGlobal(s, 'no_such_set')", "false"},
        {"return select('#', PropertyGetGlobals('no_such_set'))", "0"},
        {"return PropertyHasKeyCallback('no_such_set', 'k')", "false"},
        {"PropertyAddGlobal(s, 'no_such_set') return #PropertyGetGlobals(s)", "1"},
        {"PropertySet('no_such_set', 'k', 1) PropertyCreate('no_such_set', 'k', 'float') return 'done'", "done"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
}

// A container read with PropertyGet stays tied to its set: every script edit marks the set changed,
// and the set stays loaded, its record locked, while scripts hold the container.
TEST_F(PropertyScriptFunctionsTest, AContainerReadFromASetIsTiedToIt)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    auto* owned = new PropertySet();
    DCArray<int32_t> numbers;
    numbers.Push(1);
    numbers.Push(2);
    owned->SetKeyValue(Symbol("list"), numbers);
    const ResourceAddress address(Symbol("tied_containers.prop"));
    HandleObjectInfo* record = nullptr;
    {
        HandleBase handle = cache->AddObject(address, owned, GetMetaClassDescription<PropertySet>());
        record = handle.GetHandleObjectInfo();
        ASSERT_NE(record, nullptr);
        PushHandle(L(), handle);
        lua_setglobal(L(), "tied");
    }
    const int32_t locksBefore = record->GetLockCount();
    ASSERT_EQ(Run("held = PropertyGet(tied, 'list') return held:size()"), "2");
    EXPECT_EQ(record->GetLockCount(), locksBefore + 1);

    const char* const edits[] = {
        "ContainerInsertElement(held, 7)",
        "ContainerSetElement(held, 0, 5)",
        "ContainerRemoveElement(held, 1)",
        "held:insert(9)",
        "ContainerClear(held)",
    };
    for (const char* edit : edits)
    {
        owned->mPropertyFlags.Clear(PropertySet::ePropFlag_SaveInSaveGames);
        Run(edit);
        EXPECT_TRUE(owned->mPropertyFlags.Test(PropertySet::ePropFlag_SaveInSaveGames)) << edit;
    }
    // Reading is no change.
    owned->mPropertyFlags.Clear(PropertySet::ePropFlag_SaveInSaveGames);
    Run("return ContainerGetNumElements(held)");
    EXPECT_FALSE(owned->mPropertyFlags.Test(PropertySet::ePropFlag_SaveInSaveGames));

    // An eviction pass leaves the set while the container is held, and takes it afterwards.
    ASSERT_EQ(Run("ContainerInsertElement(held, 4) return held:size()"), "1");
    cache->UnloadStale(0, false);
    ASSERT_EQ(record->GetHandleObjectPointer(), owned);
    EXPECT_EQ(Run("return held[0]"), "4");
    Run("held = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(record->GetLockCount(), locksBefore);
    Run("tied = nil collectgarbage()");
    cache->UnloadStale(0, false);
    EXPECT_FALSE(record->IsLoaded());
}
