// How script objects live and end in the booted state: strong until the engine lets go, collectable
// ones exactly as long as scripts reach their table, and all of them at shutdown.

#include "ScriptTestSupport.h"

#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "script/LuaPropertyValues.h"
#include "script/LuaResourceArguments.h"
#include "script/LuaValueConversion.h"
#include "script/ScriptObject.h"

#include <string>

class ScriptObjectTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        InstallScriptObjectMetatables(L());
        mStrongBefore = GetStrongScriptObjectCount();
        mCollectableBefore = GetCollectableScriptObjectCount();
    }
    void TearDown() override
    {
        DeleteStrongScriptObjects();
        ScriptStateTest::TearDown();
        DeleteCollectableScriptObjects();
        EXPECT_EQ(GetStrongScriptObjectCount(), 0);
        EXPECT_EQ(GetCollectableScriptObjectCount(), 0);
    }

    void Collect() { lua_gc(L(), LUA_GCCOLLECT, 0); }

    // Pushes an engine object's script object as the global `name`.
    void SetGlobal(const char* name, ScriptObject& object)
    {
        object.PushToLua(L());
        lua_setglobal(L(), name);
    }

    int32_t mStrongBefore = 0;
    int32_t mCollectableBefore = 0;
};

TEST_F(ScriptObjectTest, ContainerValuesLiveAsLongAsScriptsHoldThem)
{
    // A container reached as a value (an element of another container, a property) becomes
    // collectable: dropped by scripts, its script object goes and the container is unlocked.
    DCArray<int> numbers;
    numbers.Push(7);
    for (bool keptByScript : {true, false})
    {
        Ptr<ScriptObject> object = ToLua(L(), &numbers, GetMetaClassDescription<DCArray<int>>());
        ASSERT_TRUE(object);
        object = nullptr;
        lua_setglobal(L(), "held");
        EXPECT_EQ(GetCollectableScriptObjectCount(), mCollectableBefore + 1);
        if (!keptByScript)
            Run("held = nil");
        Collect();
        EXPECT_EQ(FindScriptObject(static_cast<ContainerInterface*>(&numbers)).Get() != nullptr, keptByScript);
        EXPECT_EQ(numbers.mbScriptLocked, keptByScript);
        if (keptByScript)
            EXPECT_EQ(Run("return ContainerGetNumElements(held)"), "1");
    }
    EXPECT_EQ(GetCollectableScriptObjectCount(), mCollectableBefore);
    EXPECT_EQ(GetStrongScriptObjectCount(), mStrongBefore);
}

TEST_F(ScriptObjectTest, SameObjectGivesTheSameTableFromEveryThread)
{
    int value = 3;
    Ptr<ScriptObject> object = GetOrCreateScriptObject(&value, GetMetaClassDescription<int>());
    object->PushToLua(L());
    lua_State* thread = lua_newthread(L());
    object->PushToLua(thread);
    lua_xmove(thread, L(), 1);
    EXPECT_TRUE(lua_rawequal(L(), -3, -1));
    EXPECT_EQ(FindScriptObject(&value).Get(), object.Get());
    lua_settop(L(), 0);
}

TEST_F(ScriptObjectTest, MakingCollectableTwiceKeepsOneListEntry)
{
    int value = 3;
    Ptr<ScriptObject> object = GetOrCreateScriptObject(&value, GetMetaClassDescription<int>());
    EXPECT_EQ(GetStrongScriptObjectCount(), mStrongBefore + 1);
    SetGlobal("kept", *object);
    object->MakeCollectable(L(), false);
    object->MakeCollectable(L(), false);
    EXPECT_EQ(GetStrongScriptObjectCount(), mStrongBefore);
    EXPECT_EQ(GetCollectableScriptObjectCount(), mCollectableBefore + 1);
    EXPECT_NE(object->GetFlags() & ScriptObject::eFlag_InCollectableList, 0u);
    Collect();
    // Still reached through the global: the table and its object stay.
    EXPECT_TRUE(object->HasValidTable(L()));
    EXPECT_EQ(FindScriptObject(&value).Get(), object.Get());
}

TEST_F(ScriptObjectTest, ReleasingToScriptsEndsWithTheLastScriptReference)
{
    int withTable = 1;
    int withoutTable = 2;
    Ptr<ScriptObject> tabled = GetOrCreateScriptObject(&withTable, GetMetaClassDescription<int>());
    Ptr<ScriptObject> bare = GetOrCreateScriptObject(&withoutTable, GetMetaClassDescription<int>());
    SetGlobal("released", *tabled);
    ScriptObject* rawTabled = tabled.Get();
    ScriptObject* rawBare = bare.Get();
    tabled = nullptr;
    bare = nullptr;

    rawBare->ReleaseToScripts(L());
    EXPECT_FALSE(FindScriptObject(&withoutTable));
    rawTabled->ReleaseToScripts(L());
    Collect();
    EXPECT_EQ(FindScriptObject(&withTable).Get(), rawTabled);
    EXPECT_EQ(Run("return tostring(released)"), "\"QX Object\"");

    Run("released = nil");
    Collect();
    EXPECT_FALSE(FindScriptObject(&withTable));
    EXPECT_EQ(GetCollectableScriptObjectCount(), mCollectableBefore);
}

TEST_F(ScriptObjectTest, ShutdownEndsStrongAndCollectableObjects)
{
    int strong = 1;
    int collectable = 2;
    Ptr<ScriptObject> first = GetOrCreateScriptObject(&strong, GetMetaClassDescription<int>());
    Ptr<ScriptObject> second = GetOrCreateScriptObject(&collectable, GetMetaClassDescription<int>());
    SetGlobal("strong", *first);
    SetGlobal("collectable", *second);
    second->MakeCollectable(L(), false);
    first = nullptr;
    second = nullptr;
    DeleteStrongScriptObjects();
    EXPECT_FALSE(FindScriptObject(&strong));
    // A script still holding the table of a deleted object finds nothing behind it.
    EXPECT_EQ(Run("return rawget(strong, '__ScriptObject')"), "nil");
    ShutdownScripting();
    DeleteCollectableScriptObjects();
    EXPECT_FALSE(FindScriptObject(&collectable));
}

TEST_F(ScriptObjectTest, TypeNamesAndTypedAccess)
{
    PropertySet set;
    Handle<PropertySet> hSet = set.GetHandle();
    Ptr<ScriptObject> record = GetHandleScriptObject(hSet);
    int value = 1;
    Ptr<ScriptObject> number = GetOrCreateScriptObject(&value, GetMetaClassDescription<int>());
    ScriptObject unbound(nullptr, nullptr);
    EXPECT_EQ(record->GetTypeName(), String("Handle<") + GetMetaClassDescription<PropertySet>()->GetName() + String(">"));
    EXPECT_EQ(number->GetTypeName(), GetMetaClassDescription<int>()->GetName());
    EXPECT_TRUE(unbound.GetTypeName().empty());

    // A resource record of another type is no container: null, with one report. Agents do not
    // exist yet, so every bound object is refused as one.
    struct Case
    {
        ScriptObject* object;
        bool agent;
        size_t reports;
    };
    const Case cases[] = {
        {record.Get(), false, 1}, {number.Get(), false, 1}, {&unbound, false, 0},
        {record.Get(), true, 1},  {&unbound, true, 0},
    };
    for (const Case& c : cases)
    {
        mLog.Clear();
        void* result = c.agent ? static_cast<void*>(c.object->GetAgent(L())) : c.object->GetContainer(L());
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(mLog.TextsOf("ScriptError").size(), c.reports);
    }
    ScriptObject* raw = record.Get();
    record = nullptr;
    DeleteScriptObject(raw);
}

TEST_F(ScriptObjectTest, RecordsConvertOnlyIntoTheirHandleOrTheirOwnType)
{
    PropertySet set;
    Handle<PropertySet> hSet = set.GetHandle();
    PushHandle(L(), hSet);
    Handle<PropertySet> back;
    EXPECT_TRUE(FromLua(L(), -1, &back, GetMetaClassDescription<Handle<PropertySet>>()));
    EXPECT_EQ(back.GetHandleObjectInfo(), hSet.GetHandleObjectInfo());
    // A record of another type than the target is refused, and the target is left as it was.
    DCArray<int> numbers;
    numbers.Push(4);
    EXPECT_FALSE(FromLua(L(), -1, &numbers, GetMetaClassDescription<DCArray<int>>()));
    EXPECT_EQ(numbers.GetSize(), 1);
    lua_settop(L(), 0);
    ScriptObject* raw = FindScriptObject(hSet.GetHandleObjectInfo()).Get();
    DeleteScriptObject(raw);
}
