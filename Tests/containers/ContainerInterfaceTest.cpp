#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "containers/ContainerInterface.h"
#include "containers/DCArray.h"
#include "containers/MetaToString.h"
#include "core/object/FunctionBase.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"

namespace
{
// Records every notification: the container it named and the description it came with.
struct NotifyLog
{
    std::vector<ContainerInterface*> containers;
    std::vector<MetaClassDescription*> descriptions;
    int deleted = 0;
};

struct RecordingListener final : FunctionBase
{
    explicit RecordingListener(NotifyLog& log) : mLog(log) {}
    ~RecordingListener() override { ++mLog.deleted; }
    bool Equals(const FunctionBase* p) const override { return p == this; }
    void Call(const void* pArg, MetaClassDescription* pDescription) override
    {
        const Ptr<ContainerInterface>* holder = static_cast<const Ptr<ContainerInterface>*>(pArg);
        mLog.containers.push_back(holder->Get());
        mLog.descriptions.push_back(pDescription);
    }
    NotifyLog& mLog;
};

// A family that supplies only the pure operations, so the base bodies are what runs. It can
// pretend to be keyed to exercise the keyed paths. Records removals in order.
class BaseBodiesContainer : public ContainerInterface
{
public:
    explicit BaseBodiesContainer(std::vector<int> values, bool keyed = false) : mValues(values), mKeyed(keyed) {}

    MetaClassDescription* GetContainerDataClassDescription() const override { return ::GetMetaClassDescription<int>(); }
    int32_t GetSize() const override { return static_cast<int32_t>(mValues.size()); }
    String GetElementName(int32_t index) const override { return GetIndexElementName(index); }
    void* GetElement(int32_t index) override { return &mValues[index]; }
    bool IsKeyed() const override { return mKeyed; }
    void RemoveElement(int32_t index) override
    {
        mRemoved.push_back(index);
        mValues.erase(mValues.begin() + index);
    }
    void AddElement(int32_t index, const void*, const void* pValue, MetaClassDescription*) override
    {
        mValues.insert(mValues.begin() + index, pValue ? *static_cast<const int*>(pValue) : 0);
    }
    void SetElement(int32_t index, const void*, const void* pValue, MetaClassDescription*) override
    {
        mValues[index] = pValue ? *static_cast<const int*>(pValue) : 0;
    }

    std::vector<int> mValues;
    std::vector<int32_t> mRemoved;
    bool mKeyed;
};

// The generic walk of a container whose element type the caller does not know.
std::vector<int> WalkInts(ContainerInterface& c, int* iteratorsAllocated)
{
    std::vector<int> seen;
    if (c.GetSize() == 0)
        return seen;
    ContainerIterator it;
    c.AllocateIterator(it);
    ++*iteratorsAllocated;
    do
    {
        EXPECT_EQ(c.GetContainerDataClassDescription(), GetMetaClassDescription<int>());
        seen.push_back(*static_cast<int*>(c.GetIteratorElement(it)));
    } while (c.IteratorNext(it));
    if (it.mpfnRelease)
        it.mpfnRelease(it.mpState);
    return seen;
}

DCArray<int> MakeInts(std::initializer_list<int> values)
{
    DCArray<int> a;
    for (int v : values)
        a.Push(v);
    return a;
}

int32_t WriteAnswer(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    static_cast<String*>(pUserData)->assign("answer");
    return eMetaOp_Succeed;
}
} // namespace

TEST(ContainerInterface, IndexIteratorWalksAndEnds)
{
    DCArray<int> a = MakeInts({4, 5, 6});
    ContainerIterator it;
    a.AllocateIterator(it);
    ASSERT_NE(it.mpState, nullptr);
    ASSERT_NE(it.mpfnRelease, nullptr);
    EXPECT_FALSE(a.IteratorAtEnd(it));
    EXPECT_EQ(*static_cast<int*>(a.GetIteratorElement(it)), 4);
    EXPECT_STREQ(a.GetIteratorElementName(it).c_str(), "0");
    EXPECT_EQ(a.GetIteratorKey(it), nullptr);
    EXPECT_TRUE(a.IteratorNext(it));
    EXPECT_TRUE(a.IteratorNext(it));
    EXPECT_STREQ(a.GetIteratorElementName(it).c_str(), "2");
    EXPECT_FALSE(a.IteratorNext(it)); // past the last element
    EXPECT_EQ(*static_cast<int32_t*>(it.mpState), 3);
    EXPECT_TRUE(a.IteratorAtEnd(it));
    EXPECT_EQ(a.GetIteratorElement(it), nullptr);

    a.ResetIterator(it); // releases the old state, starts again at 0
    EXPECT_EQ(*static_cast<int32_t*>(it.mpState), 0);
    EXPECT_EQ(*static_cast<int*>(a.GetIteratorElement(it)), 4);
    it.mpfnRelease(it.mpState);
}

TEST(ContainerInterface, GenericWalkVisitsEveryElement)
{
    int allocated = 0;
    DCArray<int> a = MakeInts({1, 2, 3});
    EXPECT_EQ(WalkInts(a, &allocated), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(allocated, 1);
    BaseBodiesContainer b({7, 8});
    EXPECT_EQ(WalkInts(b, &allocated), (std::vector<int>{7, 8}));
    DCArray<int> empty;
    allocated = 0;
    EXPECT_TRUE(WalkInts(empty, &allocated).empty());
    EXPECT_EQ(allocated, 0); // no iterator for an empty container
}

TEST(ContainerInterface, BaseDefaults)
{
    BaseBodiesContainer c({1});
    EXPECT_FALSE(c.IsKeyed());
    EXPECT_EQ(c.GetKey(0), nullptr);
    EXPECT_EQ(c.GetContainerKeyClassDescription(), nullptr);
    EXPECT_TRUE(c.AlwaysTrue());
    EXPECT_FALSE(c.Resize(4));
    EXPECT_EQ(c.GetObjectPointer(), static_cast<void*>(&c));
    EXPECT_EQ(c.GetMetaClassDescription(), GetMetaClassDescription<ContainerInterface>());
    EXPECT_TRUE(c.mModifiedCallbacks.IsEmpty());
    EXPECT_FALSE(c.mbScriptLocked);
}

TEST(ContainerInterface, NotifyingWrappersRunTheCallbacksOnce)
{
    NotifyLog log;
    DCArray<int> a;
    a.mModifiedCallbacks.AddCallback(new RecordingListener(log));
    const int value = 3;

    struct Step
    {
        const char* name;
        void (*run)(DCArray<int>&, const int&);
        int notifications;
        std::vector<int> after;
    };
    const Step steps[] = {
        {"add", [](DCArray<int>& x, const int& v) { x.AddElementAndNotify(0, nullptr, &v, nullptr); }, 1, {3}},
        {"add direct", [](DCArray<int>& x, const int& v) { x.AddElement(1, nullptr, &v, nullptr); }, 0, {3, 3}},
        {"set", [](DCArray<int>& x, const int&) { x.SetElementAndNotify(1, nullptr, nullptr, nullptr); }, 1, {3, 0}},
        {"set direct", [](DCArray<int>& x, const int&) { x.SetElement(0, nullptr, nullptr, nullptr); }, 0, {0, 0}},
        {"resize", [](DCArray<int>& x, const int&) { EXPECT_TRUE(x.ResizeAndNotify(3)); }, 1, {0, 0, 0}},
        {"resize failed", [](DCArray<int>& x, const int&) { EXPECT_FALSE(x.ResizeAndNotify(-1)); }, 0, {0, 0, 0}},
        {"remove", [](DCArray<int>& x, const int&) { x.RemoveElementAndNotify(0); }, 1, {0, 0}},
        {"push", [](DCArray<int>& x, const int& v) { x.Push(v); }, 0, {0, 0, 3}},
        {"clear", [](DCArray<int>& x, const int&) { x.ClearAndNotify(); }, 1, {}},
        {"clear empty", [](DCArray<int>& x, const int&) { x.ClearAndNotify(); }, 1, {}},
    };
    for (const Step& step : steps)
    {
        const size_t before = log.containers.size();
        step.run(a, value);
        EXPECT_EQ(log.containers.size() - before, static_cast<size_t>(step.notifications)) << step.name;
        EXPECT_EQ(std::vector<int>(a.mpStorage, a.mpStorage + a.mSize), step.after) << step.name;
    }
    for (size_t i = 0; i < log.containers.size(); ++i)
    {
        EXPECT_EQ(log.containers[i], static_cast<ContainerInterface*>(&a));
        EXPECT_EQ(log.descriptions[i], GetMetaClassDescription<Ptr<PtrBase>>());
    }
}

TEST(ContainerInterface, BaseClearRemovesFromTheBackAndNotifiesEachRemoval)
{
    NotifyLog log;
    BaseBodiesContainer c({1, 2, 3});
    c.mModifiedCallbacks.AddCallback(new RecordingListener(log));
    c.ClearElements();
    EXPECT_EQ(c.mRemoved, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(log.containers.size(), 3u);
    c.mValues = {1, 2, 3};
    log.containers.clear();
    c.ClearAndNotify();
    EXPECT_EQ(log.containers.size(), 4u);
    log.containers.clear();
    c.ClearElements();
    EXPECT_EQ(log.containers.size(), 0u);
    c.ClearAndNotify();
    EXPECT_EQ(log.containers.size(), 1u);
    EXPECT_FALSE(c.ResizeAndNotify(2)); // not supported: no notification
    EXPECT_EQ(log.containers.size(), 1u);
}

TEST(ContainerInterface, DestructionDeletesTheDelegates)
{
    NotifyLog log;
    {
        DCArray<String> a;
        a.mModifiedCallbacks.AddCallback(new RecordingListener(log));
        a.mModifiedCallbacks.AddCallback(new RecordingListener(log));
        DCArray<String> copy(a);
        EXPECT_TRUE(copy.mModifiedCallbacks.IsEmpty());
    }
    EXPECT_EQ(log.deleted, 2);
}

TEST(ContainerInterface, FromStringEmptiesAnArrayWhateverTheText)
{
    struct Case
    {
        const char* text;
        int32_t result;
        bool emptied;
    };
    const Case cases[] = {
        {"", eMetaOp_Succeed, true},
        {"1,2,3", eMetaOp_Succeed, true},
        {"anything", eMetaOp_Succeed, true},
        {nullptr, eMetaOp_Fail, false}, // no text given at all
    };
    for (const Case& c : cases)
    {
        NotifyLog log;
        DCArray<int> a = MakeInts({1, 2});
        a.mModifiedCallbacks.AddCallback(new RecordingListener(log));
        String text(c.text);
        void* userData = c.text ? &text : nullptr;
        EXPECT_EQ(ContainerFromString(&a, GetMetaClassDescription<DCArray<int>>(), nullptr, userData), c.result)
            << (c.text ? c.text : "(null)");
        EXPECT_EQ(a.mSize, c.emptied ? 0 : 2);
        EXPECT_EQ(log.containers.size(), c.emptied ? 1u : 0u);
    }
    // Keyed containers are never changed by text.
    NotifyLog log;
    BaseBodiesContainer keyed({1, 2}, true);
    keyed.mModifiedCallbacks.AddCallback(new RecordingListener(log));
    String empty;
    String nonEmpty("a=1");
    EXPECT_EQ(ContainerFromString(&keyed, nullptr, nullptr, &empty), eMetaOp_Succeed);
    EXPECT_EQ(ContainerFromString(&keyed, nullptr, nullptr, &nonEmpty), eMetaOp_Succeed);
    EXPECT_EQ(keyed.mValues.size(), 2u);
    EXPECT_TRUE(log.containers.empty());
}

TEST(ContainerInterface, ToStringWritesNothing)
{
    DCArray<int> a = MakeInts({1});
    String out("unchanged");
    EXPECT_EQ(ContainerToString(&a, nullptr, nullptr, &out), eMetaOp_Succeed);
    EXPECT_STREQ(out.c_str(), "unchanged");
}

TEST(ContainerInterface, MetaToStringUsesTheTypeOperationOrTheDefault)
{
    struct Rendered
    {
        int v;
    };
    struct Unrendered
    {
        int v;
    };
    static MetaOperationDescription op{eMetaOpId_ToString, &WriteAnswer, nullptr};
    GetMetaClassDescription<Rendered>()->AddOperation(&op);

    String out("before");
    EXPECT_EQ(MetaToString(Unrendered{1}, out), eMetaOp_Fail);
    EXPECT_STREQ(out.c_str(), "before");
    EXPECT_EQ(MetaToString(Rendered{1}, out), eMetaOp_Succeed);
    EXPECT_STREQ(out.c_str(), "answer");
}

TEST(MetaClassDescription, FirstRegistrationOfAnOperationWins)
{
    struct Described
    {
        int v;
    };
    MetaClassDescription* d = GetMetaClassDescription<Described>();
    EXPECT_EQ(d, GetMetaClassDescription<Described>());
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(Described)));
    EXPECT_EQ(d->GetOperation(eMetaOpId_ToString), nullptr);
    static MetaOperationDescription first{eMetaOpId_ToString, &WriteAnswer, nullptr};
    static MetaOperationDescription second{eMetaOpId_ToString, &ContainerToString, nullptr};
    EXPECT_EQ(d->AddOperation(&first), nullptr);
    EXPECT_EQ(d->AddOperation(&second), &first);
    EXPECT_EQ(d->GetOperation(eMetaOpId_ToString), &WriteAnswer);
    EXPECT_EQ(d->GetOperation(eMetaOpId_FromString), nullptr);
}
