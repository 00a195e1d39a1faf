// The meta-described objects category: members read and written by name through an object's
// description, the object of a resource's script object (loaded on demand), the members a write
// refuses (containers, base classes, types without a copy), writes that fail leaving the member as
// it was, and the neutral results of unusable arguments.

#include "../ScriptTestSupport.h"

#include "containers/DCArray.h"
#include "core/math/Vector3.h"
#include "meta/ContainerInstantiations.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "streams/MetaStream.h"

#include <cstddef>
#include <string>

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct MetaObjectSampleBase
{
    int32_t baseValue = 11;
};

// Described, but not copyable.
struct MetaObjectPinned
{
    MetaObjectPinned() = default;
    MetaObjectPinned(const MetaObjectPinned&) = delete;
    MetaObjectPinned& operator=(const MetaObjectPinned&) = delete;
    int32_t value = 0;
};

struct MetaObjectSample : MetaObjectSampleBase
{
    int32_t count = 3;
    float ratio = 0.5f;
    String label = "start";
    Vector3 position{1.0f, 2.0f, 3.0f};
    DCArray<int32_t> list;
    MetaObjectPinned pinned;
};

#define META_OBJECT_MEMBER(T, name)                                             \
    {                                                                           \
#name, offsetof(T, name), &GetMetaClassDescription < decltype(T::name)> \
    }

template <>
struct MetaTypeDescriber<MetaObjectSampleBase>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[1];
        BeginDescription<MetaObjectSampleBase>(d, "MetaObjectSampleBase");
        AddMemberRows(d, sMembers, {META_OBJECT_MEMBER(MetaObjectSampleBase, baseValue)});
    }
};

template <>
struct MetaTypeDescriber<MetaObjectPinned>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[1];
        BeginDescription<MetaObjectPinned>(d, "MetaObjectPinned");
        AddMemberRows(d, sMembers, {META_OBJECT_MEMBER(MetaObjectPinned, value)});
    }
};

template <>
struct MetaTypeDescriber<MetaObjectSample>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[7];
        BeginDescription<MetaObjectSample>(d, "MetaObjectSample");
        AddMemberRows(d, sMembers,
                      {{"Baseclass_MetaObjectSampleBase", 0, &GetMetaClassDescription<MetaObjectSampleBase>,
                        MetaMemberDescription::eFlag_BaseClass},
                       META_OBJECT_MEMBER(MetaObjectSample, count),
                       META_OBJECT_MEMBER(MetaObjectSample, ratio),
                       META_OBJECT_MEMBER(MetaObjectSample, label),
                       META_OBJECT_MEMBER(MetaObjectSample, position),
                       META_OBJECT_MEMBER(MetaObjectSample, list),
                       META_OBJECT_MEMBER(MetaObjectSample, pinned)});
    }
};

namespace
{
class MetaObjectScriptFunctionsTest : public ScriptStateTest
{
protected:
    void SetUp() override
    {
        ScriptStateTest::SetUp();
        mSample.list.Push(7);
        Ptr<ScriptObject> object = GetOrCreateScriptObject(&mSample, GetMetaClassDescription<MetaObjectSample>());
        ASSERT_TRUE(object);
        object->PushToLua(L(), true);
        lua_setglobal(L(), "sample");
    }
    void TearDown() override
    {
        ScriptObject* object = FindScriptObject(&mSample).Get();
        DeleteScriptObject(object);
        ScriptStateTest::TearDown();
        if (ObjCacheMgr* cache = ObjCacheMgr::Get())
            cache->FlushCache();
    }

    MetaObjectSample mSample;
};
} // namespace

TEST_F(MetaObjectScriptFunctionsTest, MembersAreReadByTheirExactName)
{
    const struct
    {
        const char* chunk;
        const char* expected;
    } cases[] = {
        {"return MetaDescribedObjectGetMember(sample, 'count')", "3"},
        {"return MetaDescribedObjectGetMember(sample, 'ratio')", "0.5"},
        {"return MetaDescribedObjectGetMember(sample, 'label')", "start"},
        {"return MetaDescribedObjectGetMember(sample, 'position').z", "3"},
        {"return ContainerGetNumElements(MetaDescribedObjectGetMember(sample, 'list'))", "1"},
        {"return MetaDescribedObjectGetMember(sample, 'Count')", "nil"},
        {"return MetaDescribedObjectGetMember(sample, 'missing')", "nil"},
        // Only the base class declares it; the base appears as a member of its own.
        {"return MetaDescribedObjectGetMember(sample, 'baseValue')", "nil"},
        {"return MetaDescribedObjectGetMember(sample, 'Baseclass_MetaObjectSampleBase') ~= nil", "true"},
        {"return select('#', MetaDescribedObjectGetMember(sample, 'count', 'extra'))", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.chunk), c.expected) << c.chunk;
}

TEST_F(MetaObjectScriptFunctionsTest, WritesReplaceConvertibleMembersOnly)
{
    // Applied in order; each row gives the member's text afterwards.
    const struct
    {
        const char* chunk;
        const char* member;
        const char* expected;
    } steps[] = {
        {"MetaDescribedObjectSetMember(sample, 'count', 42)", "count", "42"},
        {"MetaDescribedObjectSetMember(sample, 'ratio', 2.25)", "ratio", "2.25"},
        {"MetaDescribedObjectSetMember(sample, 'label', 'written')", "label", "written"},
        {"MetaDescribedObjectSetMember(sample, 'label', 12)", "label", "12"},
        {"MetaDescribedObjectSetMember(sample, 'position', {x = 4, y = 5, z = 6})", "position", "6"},
        // Failed conversions leave the member as it was.
        {"MetaDescribedObjectSetMember(sample, 'count', {})", "count", "42"},
        {"MetaDescribedObjectSetMember(sample, 'label', true)", "label", "12"},
        {"MetaDescribedObjectSetMember(sample, 'ratio', nil)", "ratio", "2.25"},
        {"MetaDescribedObjectSetMember(sample, 'count')", "count", "42"},
        {"MetaDescribedObjectSetMember(sample, 'position', true)", "position", "6"},
        // Names are exact.
        {"MetaDescribedObjectSetMember(sample, 'Count', 1)", "count", "42"},
        // A container is never replaced, not even by a container of its own type.
        {"MetaDescribedObjectSetMember(sample, 'list', other)", "list", "1"},
    };
    DCArray<int32_t> other;
    for (int32_t v : {1, 2, 3})
        other.Push(v);
    Ptr<ScriptObject> otherObject = GetContainerScriptObject(&other);
    ASSERT_TRUE(otherObject);
    otherObject->PushToLua(L(), true);
    lua_setglobal(L(), "other");
    for (const auto& step : steps)
    {
        EXPECT_EQ(Run((std::string("return select('#', ") + step.chunk + ")").c_str()), "0") << step.chunk;
        const std::string member = std::string("local v = MetaDescribedObjectGetMember(sample, '") + step.member +
                                   "') if type(v) == 'table' then return ContainerGetNumElements(v) end "
                                   "if type(v) == 'userdata' then return v.z end return v";
        EXPECT_EQ(Run(member.c_str()), step.expected) << step.chunk;
    }
    EXPECT_EQ(mSample.count, 42);
    EXPECT_STREQ(mSample.label.c_str(), "12");
    EXPECT_EQ(mSample.position.x, 4.0f);
    EXPECT_EQ(mSample.list.GetSize(), 1);
    EXPECT_EQ(mSample.baseValue, 11);
    ScriptObject* otherRaw = otherObject.Get();
    otherObject = nullptr; // no count left to drop once it is deleted
    DeleteScriptObject(otherRaw);
}

TEST_F(MetaObjectScriptFunctionsTest, AResourceStandsForItsObject)
{
    ASSERT_EQ(Run("return Create('members.prop')"), "true");
    ASSERT_EQ(Run("held = Load('vhcache:members.prop') return type(held)"), "table");
    HandleObjectInfo* record = ObjCacheMgr::Get()
                                   ->Find(ResourceAddress("members.prop", ResourceAddress::eScheme_VHCache))
                                   .GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    auto* set = static_cast<PropertySet*>(record->GetObject());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Run("return MetaDescribedObjectGetMember(held, 'mPropVersion')"), std::to_string(set->mPropVersion));
    Run("MetaDescribedObjectSetMember(held, 'mPropVersion', 9)");
    EXPECT_EQ(set->mPropVersion, 9);
    // The record's own members are not the object's.
    EXPECT_EQ(Run("return MetaDescribedObjectGetMember(held, 'mObjectName')"), "nil");
}

TEST_F(MetaObjectScriptFunctionsTest, AResourceNotLoadedIsLoadedForItsMember)
{
    {
        Ptr<DataStream> file = mLocation.Create(String("unloaded_members.prop"), ResourceOpenMode::Write);
        ASSERT_TRUE(file);
        PropertySet set;
        MetaStream writer;
        ASSERT_TRUE(writer.Attach(file, eMetaStreamMode_Write, MetaStreamParams()));
        ASSERT_EQ(MetaSerializeObject(&writer, &set, GetMetaClassDescription<PropertySet>()), eMetaOp_Succeed);
        ASSERT_NE(writer.Close(), 0u);
    }
    Handle<PropertySet> handle = Handle<PropertySet>::HandleFromName(Symbol("unloaded_members.prop"));
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    ASSERT_NE(record, nullptr);
    ASSERT_FALSE(record->IsLoaded());
    Ptr<ScriptObject> object = GetHandleScriptObject(record);
    ASSERT_TRUE(object);
    object->PushToLua(L(), true);
    lua_setglobal(L(), "unloaded");
    const std::string member = Run("return MetaDescribedObjectGetMember(unloaded, 'mPropVersion')");
    ASSERT_TRUE(record->IsLoaded());
    auto* loaded = static_cast<PropertySet*>(record->GetObject());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(member, std::to_string(loaded->mPropVersion));
    ScriptObject* raw = object.Get();
    object = nullptr; // no count left to drop once it is deleted
    DeleteScriptObject(raw);
}

TEST_F(MetaObjectScriptFunctionsTest, UnusableArgumentsGiveTheNeutralResults)
{
    Run("stale = setmetatable({}, {__index = function() error('x') end}) gone = {__ScriptObject = 1}");
    const char* const objects[] = {"nil", "0", "'sample'", "{}", "stale", "gone", "true", "print"};
    const char* const names[] = {"nil", "'count'", "{}", "1"};
    const int32_t countBefore = mSample.count;
    for (const char* object : objects)
        for (const char* name : names)
        {
            const std::string arguments = std::string(object) + ", " + name;
            EXPECT_EQ(Run(("return select('#', MetaDescribedObjectGetMember(" + arguments + "))").c_str()), "1")
                << arguments;
            EXPECT_EQ(Run(("return MetaDescribedObjectGetMember(" + arguments + ")").c_str()), "nil") << arguments;
            EXPECT_EQ(Run(("return select('#', MetaDescribedObjectSetMember(" + arguments + ", 5))").c_str()), "0")
                << arguments;
        }
    // The right object with a name that is no text.
    for (const char* name : names)
        if (std::string(name) != "'count'")
        {
            const std::string chunk = std::string("return MetaDescribedObjectGetMember(sample, ") + name + ")";
            EXPECT_EQ(Run(chunk.c_str()), "nil") << name;
        }
    EXPECT_EQ(mSample.count, countBefore);
}
