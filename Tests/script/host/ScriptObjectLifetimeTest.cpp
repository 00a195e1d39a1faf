// How script objects live and end in the booted state: strong until the engine lets go, collectable
// ones exactly as long as scripts reach their table, and all of them at shutdown.

#include "../ScriptTestSupport.h"

#include "address/ResourceAddress.h"
#include "containers/DCArray.h"
#include "meta/ContainerInstantiations.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ScriptObjectUnbindHook.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaPropertyValues.h"
#include "script/lua/LuaResourceArguments.h"
#include "script/lua/LuaValueConversion.h"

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
        {
            EXPECT_EQ(Run("return ContainerGetNumElements(held)"), "1");
        }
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

TEST_F(ScriptObjectTest, OnlyTheUserdataOfALiveObjectNamesIt)
{
    // Scripts can move the userdata to another table, or store one of pointer size that a script
    // object never made: only a userdata still naming a live object gives it, from any table.
    int value = 4;
    int notAnObject = 5;
    ScriptObject* object = GetOrCreateScriptObject(&value, GetMetaClassDescription<int>()).Get();
    SetGlobal("live", *object);
    Run("copy = {__ScriptObject = rawget(live, '__ScriptObject')}");
    for (void* forged : {static_cast<void*>(&notAnObject), static_cast<void*>(nullptr)})
    {
        lua_newtable(L());
        lua_pushstring(L(), "__ScriptObject");
        *static_cast<void**>(lua_newuserdata(L(), sizeof(void*))) = forged;
        lua_rawset(L(), -3);
        EXPECT_FALSE(GetScriptObjectFromLua(L(), -1, false)) << forged;
        lua_settop(L(), 0);
    }
    struct Case
    {
        const char* global;
        bool deleted;
        ScriptObject* expected;
    };
    const Case cases[] = {
        {"live", false, object}, {"copy", false, object}, {"live", true, nullptr}, {"copy", true, nullptr}};
    for (const Case& c : cases)
    {
        if (c.deleted && FindScriptObject(&value))
            DeleteScriptObject(object);
        lua_getglobal(L(), c.global);
        EXPECT_EQ(GetScriptObjectFromLua(L(), -1, true).Get(), c.expected) << c.global << " deleted " << c.deleted;
        EXPECT_EQ(GetScriptObjectFromLua(L(), lua_gettop(L()), true).Get(), c.expected) << c.global;
        lua_settop(L(), 0);
    }
}

TEST_F(ScriptObjectTest, AUserdataNamingAnObjectFoundBeforeStopsNamingItOnceDeleted)
{
    // A userdata the script object did not make but holding its address names it while it lives,
    // however often it was found; once the object is deleted, the same bits name nothing.
    int value = 4;
    ScriptObject* object = GetOrCreateScriptObject(&value, GetMetaClassDescription<int>()).Get();
    ASSERT_NE(object, nullptr);
    lua_newtable(L());
    lua_pushstring(L(), "__ScriptObject");
    *static_cast<ScriptObject**>(lua_newuserdata(L(), sizeof(ScriptObject*))) = object;
    lua_rawset(L(), -3);
    lua_setglobal(L(), "named");
    for (bool deleted : {false, false, true, true})
    {
        if (deleted && FindScriptObject(&value))
            DeleteScriptObject(object);
        lua_getglobal(L(), "named");
        EXPECT_EQ(ScriptObjectOfLua(L(), -1, false), deleted ? nullptr : object) << "deleted " << deleted;
        lua_settop(L(), 0);
    }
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
    EXPECT_EQ(record->GetTypeName(),
              String("Handle<") + GetMetaClassDescription<PropertySet>()->GetName() + String(">"));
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

TEST_F(ScriptObjectTest, PropertySetTablesReadAndWriteExistingKeys)
{
    PropertySet set;
    set.SetKeyValue(Symbol("speed"), 2.5f);
    set.SetKeyValue(Symbol("name"), String("a"));
    Handle<PropertySet> hSet = set.GetHandle();
    PushHandle(L(), hSet);
    lua_setglobal(L(), "props");
    struct Case
    {
        const char* chunk;
        const char* expected;
        size_t reports;
    };
    const Case cases[] = {
        {"return props.speed", "2.5", 0},
        {"props.speed = 7 return props.speed", "7", 0},
        // A number stored into a String key becomes its text.
        {"props.name = 5 return props.name", "5", 0},
        // Keys are never created from scripts.
        {"props.missing = 1 return props.missing", "nil", 0},
        {"props.speed = {} return props.speed", "7", 1},
        {"props.speed = nil return props.speed", "7", 0},
        {"return props[true]", "nil", 0},
    };
    for (const Case& c : cases)
    {
        mLog.Clear();
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
        EXPECT_EQ(mLog.TextsOf("ScriptError").size(), c.reports) << c.chunk;
    }
    EXPECT_FALSE(set.ExistKey(Symbol("missing"), true));
    EXPECT_TRUE(set.mPropertyFlags.Test(PropertySet::ePropFlag_SaveInSaveGames));
    EXPECT_EQ(Run("return tostring(props):sub(1, 1)"), "\"");
    Run("props = nil");
    ScriptObject* raw = FindScriptObject(hSet.GetHandleObjectInfo()).Get();
    DeleteScriptObject(raw);
}

TEST_F(ScriptObjectTest, HandleArgumentsByNameSymbolOrScriptObject)
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    const String extension = GetMetaClassDescription<PropertySet>()->mpExt;
    HandleBase other = cache->FindOrCreate(ResourceAddress("other.txt"), GetMetaClassDescription<int>());
    PushHandle(L(), other);
    lua_setglobal(L(), "otherResource");
    struct Case
    {
        const char* argument;
        String expectedName; // empty: the empty handle
        size_t reports;
    };
    const Case cases[] = {
        {"'sheet'", String("sheet.") + extension, 0},
        {"'sheet.txt'", String("sheet.txt"), 0},
        {"7", String("7.") + extension, 0},
        {"nil", String(), 0},
        {"true", String(), 1},
        {"{}", String(), 1},
        // The record of a resource of another type is handed on as it is.
        {"otherResource", String("other.txt"), 0},
    };
    for (const Case& c : cases)
    {
        mLog.Clear();
        const std::string chunk = std::string("return ") + c.argument;
        lua_State* state = L();
        ASSERT_EQ(luaL_dostring(state, chunk.c_str()), 0);
        Handle<PropertySet> out;
        GetHandleFromLua(out, state, -1);
        lua_settop(state, 0);
        HandleObjectInfo* expected =
            c.expectedName.empty() ? nullptr : cache->Find(ResourceAddress(c.expectedName)).GetHandleObjectInfo();
        EXPECT_EQ(out.GetHandleObjectInfo(), expected) << c.argument;
        EXPECT_EQ(c.expectedName.empty(), out.GetHandleObjectInfo() == nullptr) << c.argument;
        EXPECT_EQ(mLog.TextsOf("ScriptError").size(), c.reports) << c.argument;
    }
    Run("otherResource = nil");
    ScriptObject* raw = FindScriptObject(other.GetHandleObjectInfo()).Get();
    DeleteScriptObject(raw);
}

TEST_F(ScriptObjectTest, ContainerEditsMarkTheirOwningSet)
{
    DCArray<int> numbers;
    numbers.Push(1);
    Ptr<ScriptObject> container = GetContainerScriptObject(&numbers);
    SetGlobal("numbers", *container);
    container = nullptr;
    struct Case
    {
        const char* chunk;
        uint32_t flagsBefore;
        bool marked;
    };
    const Case cases[] = {
        {"ContainerSetElement(numbers, 0, 5, owner)", 0, true},
        {"ContainerRemoveElement(numbers, 9, owner)", 0, true}, // marked even when the edit fails
        {"ContainerSetElement(numbers, 0, 5)", 0, false},
        {"ContainerSetElement(numbers, 0, 5, owner)", PropertySet::ePropFlag_DontSaveInSaveGames, false},
    };
    for (const Case& c : cases)
    {
        PropertySet set;
        set.mPropertyFlags.Set(c.flagsBefore);
        Handle<PropertySet> hSet = set.GetHandle();
        PushHandle(L(), hSet);
        lua_setglobal(L(), "owner");
        Run(c.chunk);
        EXPECT_EQ(set.mPropertyFlags.Test(PropertySet::ePropFlag_SaveInSaveGames), c.marked) << c.chunk;
        Run("owner = nil");
        ScriptObject* raw = FindScriptObject(hSet.GetHandleObjectInfo()).Get();
        DeleteScriptObject(raw);
    }
    ScriptObject* raw = FindScriptObject(static_cast<ContainerInterface*>(&numbers)).Get();
    DeleteScriptObject(raw);
}

TEST_F(ScriptObjectTest, DroppingARecordUnbindsItsScriptObjectUntilScriptingStops)
{
    PropertySet set;
    Handle<PropertySet> hSet = set.GetHandle();
    HandleObjectInfo* info = hSet.GetHandleObjectInfo();
    ASSERT_NE(info, nullptr);
    Ptr<ScriptObject> record = GetHandleScriptObject(hSet);
    ASSERT_TRUE(record);
    ScriptObject* raw = record.Get();
    record = nullptr;
    // The booted host filled the slot: the record's script object is bound to nothing and no
    // longer found for the record.
    RunScriptObjectUnbind(info);
    EXPECT_EQ(raw->GetObject(), nullptr);
    EXPECT_FALSE(FindScriptObject(info));
    DeleteScriptObject(raw);

    // Once scripting stopped, the slot is empty and a record keeps its script object.
    StopScriptHost();
    Ptr<ScriptObject> again = GetHandleScriptObject(hSet);
    ASSERT_TRUE(again);
    RunScriptObjectUnbind(info);
    EXPECT_EQ(again->GetObject(), info);
    ScriptObject* kept = again.Get();
    again = nullptr;
    DeleteScriptObject(kept);
    BootScripting(false, false);
}
