#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"

#include "core/memory/ObjectPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Deletes a pool delegate through its virtual destructor, as a ring does.
struct DelegateDeleter
{
    void operator()(FunctionBase* delegate) const { delete delegate; }
};
using DelegatePtr = std::unique_ptr<FunctionBase, DelegateDeleter>;

// An argument type that counts its copies, to show that delegates call with a copy.
struct Payload
{
    Payload() = default;
    explicit Payload(int value) : value(value) {}
    Payload(const Payload& other) : value(other.value) { ++copies; }
    Payload& operator=(const Payload&) = default;
    int value = -1;
    static inline int copies = 0;
};

std::vector<std::string> gCalls;

void OnBool(bool value)
{
    gCalls.push_back(value ? "bool:true" : "bool:false");
}
void OnFloat(float value)
{
    gCalls.push_back("float:" + std::to_string(value));
}
void OnOtherFloat(float)
{
    gCalls.push_back("other float");
}
void OnNothing()
{
    gCalls.push_back("nothing");
}
// Takes a reference and changes what it is given: the caller's value must stay as it was.
void OnPayloadRef(Payload& payload)
{
    gCalls.push_back("payload:" + std::to_string(payload.value));
    payload.value = 999;
}

struct Target
{
    void OnInt(int value) { received.push_back(value); }
    void OnOtherInt(int value) { received.push_back(-value); }
    void OnFloat(float) {}
    void OnNothing() { received.push_back(0); }
    std::vector<int> received;
};

struct OtherTarget
{
    void OnInt(int) {}
};

class FunctionBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        Payload::copies = 0;
    }
};

TEST_F(FunctionBaseTest, FreeFunctionDelegatesCallWithTheArgument)
{
    DelegatePtr onBool(new FunctionImpl(&OnBool));
    DelegatePtr onFloat(new FunctionImpl(&OnFloat));
    ASSERT_TRUE(onBool && onFloat);
    bool yes = true;
    float half = 0.5f;
    onBool->Call(&yes);
    onFloat->Call(&half, GetMetaClassDescription<float>());
    onBool->Call(nullptr); // no value: the default
    EXPECT_EQ(gCalls, (std::vector<std::string>{"bool:true", "float:0.500000", "bool:false"}));
    EXPECT_EQ(onBool->GetObject(), nullptr);
}

TEST_F(FunctionBaseTest, TargetGetsACopyOfTheArgument)
{
    DelegatePtr delegate(new FunctionImpl(&OnPayloadRef));
    Payload payload(42);
    delegate->Call(&payload, GetMetaClassDescription<Payload>());
    EXPECT_EQ(gCalls, std::vector<std::string>{"payload:42"});
    EXPECT_EQ(payload.value, 42);
    EXPECT_EQ(Payload::copies, 1);
}

TEST_F(FunctionBaseTest, DelegatesWithoutArgument)
{
    Target target;
    DelegatePtr free(new FunctionImpl(&OnNothing));
    DelegatePtr method(NewMethodDelegate(&target, &Target::OnNothing));
    free->Call(nullptr, nullptr);
    method->Call(nullptr);
    EXPECT_EQ(gCalls, std::vector<std::string>{"nothing"});
    EXPECT_EQ(target.received, std::vector<int>{0});
    EXPECT_EQ(free->GetArgumentDescription(), nullptr);
    EXPECT_EQ(method->GetArgumentDescription(), nullptr);
}

TEST_F(FunctionBaseTest, ArgumentDescriptionIsTheArgumentTypes)
{
    Target target;
    DelegatePtr free(new FunctionImpl(&OnPayloadRef));
    DelegatePtr method(NewMethodDelegate(&target, &Target::OnInt));
    EXPECT_EQ(free->GetArgumentDescription(), GetMetaClassDescription<Payload>());
    EXPECT_EQ(method->GetArgumentDescription(), GetMetaClassDescription<int>());
}

TEST_F(FunctionBaseTest, MethodDelegateKindAndObject)
{
    Target target;
    int owner = 0;
    DelegatePtr optimized(NewMethodDelegate(&target, &Target::OnInt));
    DelegatePtr self(NewMethodDelegate(&target, &Target::OnInt, &target));
    DelegatePtr complex(NewMethodDelegate(&target, &Target::OnInt, &owner));
    ASSERT_TRUE(optimized && self && complex);
    using Optimized = MethodOptimizedImpl<Target, int>;
    using Complex = MethodComplexImpl<Target, int>;
    EXPECT_NE(dynamic_cast<Optimized*>(optimized.get()), nullptr);
    EXPECT_NE(dynamic_cast<Optimized*>(self.get()), nullptr);
    EXPECT_NE(dynamic_cast<Complex*>(complex.get()), nullptr);
    EXPECT_EQ(optimized->GetObject(), &target);
    EXPECT_EQ(complex->GetObject(), &owner);

    int value = 3;
    optimized->Call(&value);
    value = 4;
    complex->Call(&value, GetMetaClassDescription<int>());
    complex->Call(nullptr, nullptr);
    EXPECT_EQ(target.received, (std::vector<int>{3, 4, 0}));
}

TEST_F(FunctionBaseTest, EqualityOfDelegates)
{
    Target first, second;
    OtherTarget other;
    int owner = 0;
    FunctionImpl boolFn(&OnBool);
    FunctionImpl boolFnAgain(&OnBool);
    FunctionImpl floatFn(&OnFloat);
    FunctionImpl otherFloatFn(&OnOtherFloat);
    MethodOptimizedImpl<Target, int> firstInt(&first, &Target::OnInt);
    MethodOptimizedImpl<Target, int> firstIntAgain(&first, &Target::OnInt);
    MethodComplexImpl<Target, int> firstIntOwned(&first, &Target::OnInt, &owner);
    MethodOptimizedImpl<Target, int> secondInt(&second, &Target::OnInt);
    MethodOptimizedImpl<Target, int> firstOtherInt(&first, &Target::OnOtherInt);
    MethodOptimizedImpl<Target, float> firstFloat(&first, &Target::OnFloat);
    MethodOptimizedImpl<OtherTarget, int> otherInt(&other, &OtherTarget::OnInt);

    struct Case
    {
        const FunctionBase* a;
        const FunctionBase* b;
        bool equal;
        const char* what;
    };
    const Case cases[] = {
        {&boolFn, &boolFnAgain, true, "same free function"},
        {&floatFn, &otherFloatFn, false, "different free functions"},
        {&boolFn, &floatFn, false, "different signatures"},
        {&firstInt, &firstIntAgain, true, "same object and method"},
        {&firstInt, &firstIntOwned, true, "optimized and complex kinds of one method"},
        {&firstInt, &secondInt, false, "different objects"},
        {&firstInt, &firstOtherInt, false, "different methods"},
        {&firstInt, &otherInt, false, "different classes"},
        {&firstFloat, &floatFn, false, "method against free function"},
        {&firstInt, nullptr, false, "null"},
        {&boolFn, nullptr, false, "null"},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.a->Equals(test.b), test.equal) << test.what;
        if (test.b)
        {
            EXPECT_EQ(test.b->Equals(test.a), test.equal) << test.what << " (reversed)";
        }
    }
}

TEST_F(FunctionBaseTest, DelegatesAreSmallPoolBlocks)
{
    // A function pointer after the base: one 24-byte block.
    EXPECT_EQ(sizeof(FunctionImpl<bool>), 24u);
    EXPECT_LE(sizeof(MethodOptimizedImpl<Target, int>), 40u);
    EXPECT_LE(sizeof(MethodComplexImpl<Target, int>), 48u);

    // Each kind takes its block from the size-class pool of its size and gives it back.
    Target target;
    struct Case
    {
        ObjectPool* pool;
        std::function<FunctionBase*()> make;
        const char* what;
    };
    const Case cases[] = {
        {FindPoolForSize(sizeof(FunctionImpl<bool>)), [] { return new FunctionImpl(&OnBool); }, "FunctionImpl"},
        {FindPoolForSize(sizeof(MethodOptimizedImpl<Target, int>)),
         [&target] { return NewMethodDelegate(&target, &Target::OnInt); }, "MethodOptimizedImpl"},
        {FindPoolForSize(sizeof(MethodComplexImpl<Target, int>)),
         [&target] { return NewMethodDelegate(&target, &Target::OnInt, &gCalls); }, "MethodComplexImpl"},
    };
    for (const Case& test : cases)
    {
        ASSERT_NE(test.pool, nullptr) << test.what;
        const uint64_t before = test.pool->GetUsedBytes();
        FunctionBase* delegate = test.make();
        ASSERT_NE(delegate, nullptr) << test.what;
        EXPECT_EQ(test.pool->GetUsedBytes(), before + static_cast<uint64_t>(test.pool->GetElementSize())) << test.what;
        delete delegate;
        EXPECT_EQ(test.pool->GetUsedBytes(), before) << test.what;
    }
    EXPECT_EQ(FindPoolForSize(sizeof(FunctionImpl<bool>))->GetElementSize(), 24);

    // Blocks are taken and given back many times over.
    for (int i = 0; i < 1000; ++i)
    {
        DelegatePtr a(new FunctionImpl(&OnBool));
        DelegatePtr b(NewMethodDelegate(&target, &Target::OnInt));
        DelegatePtr c(NewMethodDelegate(&target, &Target::OnInt, &gCalls));
        ASSERT_TRUE(a && b && c);
        EXPECT_NE(a.get(), b.get());
    }
}

TEST_F(FunctionBaseTest, NullTargetsCallNothing)
{
    FunctionImpl<bool> noFunction(nullptr);
    MethodOptimizedImpl<Target, int> noObject(nullptr, &Target::OnInt);
    bool yes = true;
    int one = 1;
    noFunction.Call(&yes);
    noObject.Call(&one, nullptr);
    EXPECT_TRUE(gCalls.empty());
}

} // namespace
