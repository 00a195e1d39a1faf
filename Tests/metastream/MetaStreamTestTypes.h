#pragma once

// Described types used by the meta stream tests.

#include <cstddef>
#include <cstdint>

#include "core/String.h"
#include "meta/MetaClassDescription.h"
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

// Operation 74 stores v; operation 75 answers 2 for the value 2 and counts its calls.
struct TestCounted
{
    int32_t v = 0;
    bool operator<(const TestCounted& o) const { return v < o.v; }
};
inline int gCountedCompleteCalls = 0;

// Operation 74 reads v and fails when it read 99.
struct TestFailing
{
    int32_t v = 0;
    bool operator<(const TestFailing& o) const { return v < o.v; }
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

namespace TestTypesDetail
{
inline void AddMember(MetaClassDescription* d, MetaMemberDescription& m, const char* name, int64_t offset,
                      MetaClassDescription* type, uint32_t flags = 0)
{
    m.mpName = name;
    m.mOffset = offset;
    m.mpMemberDesc = type;
    m.mFlags = flags;
    d->AddMember(&m);
}
} // namespace TestTypesDetail

template <>
struct MetaTypeDescriber<TestAB>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sB;
        d->Initialize("TestAB");
        d->mClassSize = sizeof(TestAB);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<TestAB>::kTable;
        TestTypesDetail::AddMember(d, sA, "a", offsetof(TestAB, a), GetMetaClassDescription<float>());
        TestTypesDetail::AddMember(d, sB, "b", offsetof(TestAB, b), GetMetaClassDescription<String>());
    }
};

template <>
struct MetaTypeDescriber<TestVersioned>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sA, sC;
        d->Initialize("TestVersioned");
        d->mClassSize = sizeof(TestVersioned);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<TestVersioned>::kTable;
        TestTypesDetail::AddMember(d, sA, "a", offsetof(TestVersioned, a), GetMetaClassDescription<int>());
        TestTypesDetail::AddMember(d, sC, "c", offsetof(TestVersioned, c), GetMetaClassDescription<String>());
    }
};

template <>
struct MetaTypeDescriber<TestSkipped>
{
    static void Describe(MetaClassDescription* d)
    {
        static MetaMemberDescription sV;
        d->Initialize("TestSkipped");
        d->mFlags |= MetaClassDescription::eFlag_NotSerialised;
        d->mClassSize = sizeof(TestSkipped);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<TestSkipped>::kTable;
        TestTypesDetail::AddMember(d, sV, "v", offsetof(TestSkipped, v), GetMetaClassDescription<int>());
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
        d->Initialize("TestCounted");
        d->mFlags |= MetaClassDescription::eFlag_NoSizeBlock;
        d->mClassSize = sizeof(TestCounted);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<TestCounted>::kTable;
        sOps[0] = {74, &Serialize, nullptr};
        sOps[1] = {75, &Complete, nullptr};
        d->AddOperation(&sOps[0]);
        d->AddOperation(&sOps[1]);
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
        static MetaOperationDescription sOp;
        d->Initialize("TestFailing");
        d->mFlags |= MetaClassDescription::eFlag_NoSizeBlock;
        d->mClassSize = sizeof(TestFailing);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<TestFailing>::kTable;
        sOp = {74, &Serialize, nullptr};
        d->AddOperation(&sOp);
    }
};

template <>
struct MetaTypeDescriber<TestBig>
{
    static void Describe(MetaClassDescription* d)
    {
        d->Initialize("TestBig");
        d->mClassSize = sizeof(TestBig);
        d->mpVTable = &MetaDetail::ObjectFunctionsOf<TestBig>::kTable;
    }
};
