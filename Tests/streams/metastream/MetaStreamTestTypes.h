#pragma once

// Described types used by the meta stream tests.

#include <cstddef>
#include <cstdint>

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaDescriptionTables.h"
#include "streams/MetaStream.h"

struct TestAB
{
    float a = 0.0f;
    String b;
};

struct TestVersioned
{
    int32_t a = 0;
    String c;
};

struct TestSkipped
{
    int32_t v = 0;
};

// Operation eMetaOpId_Serialize stores v; operation eMetaOpId_SerializeComplete answers 2 for the
// value 2 and counts its calls.
struct TestCounted
{
    int32_t v = 0;
    bool operator<(const TestCounted& o) const { return v < o.v; }
};
inline int gCountedCompleteCalls = 0;

// Operation eMetaOpId_Serialize reads v and fails when it read 99.
struct TestFailing
{
    int32_t v = 0;
    bool operator<(const TestFailing& o) const { return v < o.v; }
};

// Members whose completion does nothing (a number), counts its calls, and walks members.
struct TestCompletes
{
    int32_t n = 0;
    TestCounted counted;
    TestAB ab;
};

// Far too large to reserve a few tens of thousands of.
struct TestBig
{
    uint8_t bytes[65536];
};

template <>
struct MetaTypeName<TestCounted>
{
    static constexpr const char* kName = "TestCounted";
};
template <>
struct MetaTypeName<TestFailing>
{
    static constexpr const char* kName = "TestFailing";
};

template <>
struct MetaTypeDescriber<TestAB>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<TestAB>(d, "TestAB");
        AddMemberRows(d, sMembers,
                      {{"a", offsetof(TestAB, a), &GetMetaClassDescription<float>},
                       {"b", offsetof(TestAB, b), &GetMetaClassDescription<String>}});
    }
};

template <>
struct MetaTypeDescriber<TestVersioned>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[2];
        BeginDescription<TestVersioned>(d, "TestVersioned");
        AddMemberRows(d, sMembers,
                      {{"a", offsetof(TestVersioned, a), &GetMetaClassDescription<int>},
                       {"c", offsetof(TestVersioned, c), &GetMetaClassDescription<String>}});
    }
};

template <>
struct MetaTypeDescriber<TestSkipped>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[1];
        BeginDescription<TestSkipped>(d, "TestSkipped", MetaClassDescription::eFlag_NotSerialised);
        AddMemberRows(d, sMembers, {{"v", offsetof(TestSkipped, v), &GetMetaClassDescription<int>}});
    }
};

template <>
struct MetaTypeDescriber<TestCounted>
{
    static int32_t Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        static_cast<MetaStream*>(pUserData)->SerializeInt32(&static_cast<TestCounted*>(pObj)->v);
        return 1;
    }
    static int32_t Complete(void* pObj, MetaClassDescription*, MetaMemberDescription*, void*)
    {
        ++gCountedCompleteCalls;
        return static_cast<TestCounted*>(pObj)->v == 2 ? 2 : 1;
    }
    static void Describe(MetaClassDescription* d)
    {
        static MetaOperationDescription sOps[2];
        BeginDescription<TestCounted>(d, "TestCounted", MetaClassDescription::eFlag_NoSizeBlock);
        AddOperationRows(d, sOps, {{74, &Serialize, nullptr}, {75, &Complete, nullptr}});
    }
};

template <>
struct MetaTypeDescriber<TestCompletes>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sMembers[3];
        BeginDescription<TestCompletes>(d, "TestCompletes");
        AddMemberRows(d, sMembers,
                      {{"n", offsetof(TestCompletes, n), &GetMetaClassDescription<int>},
                       {"counted", offsetof(TestCompletes, counted), &GetMetaClassDescription<TestCounted>},
                       {"ab", offsetof(TestCompletes, ab), &GetMetaClassDescription<TestAB>}});
    }
};

template <>
struct MetaTypeDescriber<TestFailing>
{
    static int32_t Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* value = static_cast<TestFailing*>(pObj);
        static_cast<MetaStream*>(pUserData)->SerializeInt32(&value->v);
        return value->v == 99 ? 0 : 1;
    }
    static void Describe(MetaClassDescription* d)
    {
        static MetaOperationDescription sOps[1];
        BeginDescription<TestFailing>(d, "TestFailing", MetaClassDescription::eFlag_NoSizeBlock);
        AddOperationRows(d, sOps, {{74, &Serialize, nullptr}});
    }
};

template <>
struct MetaTypeDescriber<TestBig>
{
    static void Describe(MetaClassDescription* d) { BeginDescription<TestBig>(d, "TestBig"); }
};
