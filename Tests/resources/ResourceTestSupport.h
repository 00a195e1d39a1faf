#pragma once

// Shared pieces of the resource tests: two small resource types with extensions, a test-only
// concrete location that holds a set of names, and a fixture that runs the handle object table.

#include <gtest/gtest.h>

#include <set>

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/ResourceInfoRequest.h"

struct TestScene
{
    int32_t mValue = 0;
    static int32_t sLive;
    TestScene() { ++sLive; }
    ~TestScene() { --sLive; }
};

struct TestChore
{
    int32_t mValue = 0;
};

template <>
struct MetaTypeName<TestScene>
{
    static constexpr const char* kName = "TestScene";
};
template <>
struct MetaTypeName<TestChore>
{
    static constexpr const char* kName = "TestChore";
};

// Unlists every record of the table (records only the table holds are freed).
void EraseAllRecords();

// A location over a folder that does not exist: it holds the names it is given. It is mapped into
// the root while it lives, above the locations made before it, so the newest one answers first.
class TestLocation : public ResourceConcreteLocation
{
public:
    explicit TestLocation(const char* directory)
        : ResourceConcreteLocation(Symbol(directory)), mAddress(directory, ResourceAddress::eScheme_File)
    {
        GetRootLocation()->AddChild(Symbol("test"), ++sPriority, Ptr<ResourceLogicalLocation>(this));
    }
    // Records still referring to the location let it go first.
    ~TestLocation() override
    {
        EraseAllRecords();
        GetRootLocation()->RemoveChild(Symbol("test"), Ptr<ResourceLogicalLocation>(this));
    }
    ResourceAddress GetAddress() override { return mAddress; }
    bool HasResource(const Symbol& name) override { return mNames.count(name.GetCRC()) != 0; }
    bool IsEnabled() override { return mEnabled; }
    void Add(const char* name) { mNames.insert(Symbol(name).GetCRC()); }

    ResourceAddress mAddress;
    std::set<uint64_t> mNames;
    bool mEnabled = true;
    static inline int32_t sPriority = 0;
};

// Counters of the test types' resource operations.
struct ResourceOpCounts
{
    int32_t mReads = 0;
    int32_t mCleared = 0;
    int32_t mSet = 0;
    int32_t mSaves = 0;
};
extern ResourceOpCounts gResourceOps;

// Builds the test types' descriptions (with their extensions and operations) once.
void DescribeTestResourceTypes();

class ResourceTableTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    MetaClassDescription* SceneType() const { return GetMetaClassDescription<TestScene>(); }
    MetaClassDescription* ChoreType() const { return GetMetaClassDescription<TestChore>(); }
    HandleObjectInfoTable* Table() const { return HandleObjectInfoTable::Get(); }
};
