// Serialisation of every container kind: stream bytes, structural calls, reading into non-empty
// containers, element failures, and bounded counts.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MetaStreamTestTypes.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
void RegisterTestContainers()
{
    RegisterContainerSerialize<List<int>>();
    RegisterContainerSerialize<List<String>>();
    RegisterContainerSerialize<List<Symbol>>();
    RegisterContainerSerialize<List<TestFailing>>();
    RegisterContainerSerialize<List<DCArray<int>>>();
    RegisterContainerSerialize<Map<String, bool>>();
    RegisterContainerSerialize<Map<Symbol, int>>();
    RegisterContainerSerialize<Map<int, List<int>>>();
    RegisterContainerSerialize<Map<int, TestCounted>>();
    RegisterContainerSerialize<Set<int>>();
    RegisterContainerSerialize<Set<String>>();
    RegisterContainerSerialize<Deque<int>>();
    RegisterContainerSerialize<DCArray<int>>();
    RegisterContainerSerialize<DCArray<String>>();
    RegisterContainerSerialize<DCArray<Vector3>>();
    RegisterContainerSerialize<DCArray<TestCounted>>();
    RegisterContainerSerialize<DCArray<TestFailing>>();
    RegisterContainerSerialize<DCArray<TestBig>>();
    RegisterContainerSerialize<DCArray<TestAB>>();
    RegisterContainerSerialize<SArray<float, 3>>();
    RegisterContainerSerialize<SArray<String, 2>>();
}

class ContainerSerializeThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterTestContainers();
    }
};

// A binary stream that logs its structural calls.
class RecordingStream : public MetaStream
{
public:
    void BeginObject(const char* pName, const void* pObject) override
    {
        mLog += std::string("B(") + pName + ")";
        MetaStream::BeginObject(pName, pObject);
    }
    void BeginObject(const Symbol& name, const void*) override { mLog += "BS(" + std::to_string(name.GetCRC()) + ")"; }
    void EndObject(const char* pName) override { mLog += std::string("E(") + pName + ")"; }
    void EndObject(const Symbol&) override { mLog += "ES"; }
    int BeginAnonObject(const void*) override
    {
        mLog += "A";
        return 0;
    }
    void EndAnonObject(int) override { mLog += "a"; }
    void SetObjectAsArrayType() override { mLog += "[]"; }
    std::string mLog;
};

// Runs operation eMetaOpId_Serialize of C on the container into a fresh stream; answers the default
// section.
template <class C>
Bytes WriteContainer(C& container, std::string* pLog = nullptr, int32_t* pResult = nullptr)
{
    Ptr<DataStream> target = NewMemoryStream();
    RecordingStream stream;
    stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaClassDescription* d = GetMetaClassDescription<C>();
    const int32_t result = d->GetOperation(74)(&container, d, nullptr, &stream);
    if (pResult)
        *pResult = result;
    if (pLog)
        *pLog = stream.mLog;
    stream.Close();
    return DefaultSection(StreamBytes(target));
}

template <class C>
int32_t ReadContainer(const Bytes& section, C& container, std::string* pLog = nullptr)
{
    ByteSource source(MakeStream(section));
    RecordingStream stream;
    if (!stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()))
        return -1;
    MetaClassDescription* d = GetMetaClassDescription<C>();
    const int32_t result = d->GetOperation(74)(&container, d, nullptr, &stream);
    if (pLog)
        *pLog = stream.mLog;
    return result;
}

TEST_F(ContainerSerializeThreadedTest, ListBytesAndCalls)
{
    List<int> list{7, 8, 9};
    std::string log;
    const Bytes bytes = WriteContainer(list, &log);
    EXPECT_EQ(bytes, ByteWriter().U32(3).U32(7).U32(8).U32(9).mBytes);
    EXPECT_EQ(log, "B(List)[]AaAaAaE(List)");

    List<int> empty;
    EXPECT_EQ(WriteContainer(empty, &log), ByteWriter().U32(0).mBytes);
    EXPECT_EQ(log, "B(List)[]E(List)");

    // Reading appends after what the list holds.
    List<int> target{1, 2, 3};
    EXPECT_EQ(ReadContainer(ByteWriter().U32(2).U32(4).U32(5).mBytes, target), 1);
    EXPECT_EQ(std::vector<int>(target.begin(), target.end()), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ContainerSerializeThreadedTest, ListKeepsFailingElementsAndGoesOn)
{
    List<TestFailing> list;
    EXPECT_EQ(ReadContainer(ByteWriter().U32(3).U32(1).U32(99).U32(3).mBytes, list), 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back().v, 3);
}

TEST_F(ContainerSerializeThreadedTest, MapOfStringToBoolBytes)
{
    Map<String, bool> map;
    map[String("b")] = true;
    map[String("a")] = false;
    std::string log;
    const Bytes bytes = WriteContainer(map, &log);
    const Bytes expected = {2, 0, 0, 0, 1, 0, 0, 0, 'a', '0', 1, 0, 0, 0, 'b', '1'};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(log, "B(a)E(a)B(b)E(b)");

    Map<String, bool> back;
    back[String("a")] = true;
    EXPECT_EQ(ReadContainer(bytes, back), 1);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_FALSE(back[String("a")]);
    EXPECT_TRUE(back[String("b")]);

    Map<String, bool> empty;
    EXPECT_EQ(WriteContainer(empty, &log), ByteWriter().U32(0).mBytes);
    EXPECT_EQ(log, "");
}

TEST_F(ContainerSerializeThreadedTest, MapMarkersAndDuplicateKeys)
{
    Map<Symbol, int> symbols;
    symbols[Symbol("k")] = 4;
    std::string log;
    const Bytes bytes = WriteContainer(symbols, &log);
    EXPECT_EQ(log, "BS(" + std::to_string(Symbol("k").GetCRC()) + ")ES");
    Map<Symbol, int> symbolsBack;
    EXPECT_EQ(ReadContainer(bytes, symbolsBack), 1);
    EXPECT_EQ(symbolsBack[Symbol("k")], 4);

    // The same key twice: one entry; a list value holds the elements of both.
    Map<int, List<int>> lists;
    const Bytes twice = ByteWriter().U32(2).U32(5).U32(1).U32(10).U32(5).U32(1).U32(11).mBytes;
    EXPECT_EQ(ReadContainer(twice, lists, &log), 1);
    EXPECT_EQ(log, "AB(List)[]AaE(List)aAB(List)[]AaE(List)a");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(std::vector<int>(lists[5].begin(), lists[5].end()), (std::vector<int>{10, 11}));
}

// Keys out of order, repeated, and before or after entries the map already holds: each lands in
// key order, and a repeated or held key reads its value into the entry that is there.
TEST_F(ContainerSerializeThreadedTest, MapReadPlacesUnsortedAndRepeatedKeys)
{
    Map<int, List<int>> lists;
    lists[7].push_back(1);
    lists[20].push_back(2);
    ByteWriter in;
    in.U32(6);
    for (const auto& [key, value] :
         std::vector<std::pair<int, int>>{{9, 90}, {3, 30}, {7, 70}, {3, 31}, {25, 250}, {20, 200}})
        in.U32(static_cast<uint32_t>(key)).U32(1).U32(static_cast<uint32_t>(value));
    EXPECT_EQ(ReadContainer(in.mBytes, lists), 1);
    std::vector<std::pair<int, std::vector<int>>> held;
    for (const auto& [key, list] : lists)
        held.emplace_back(key, std::vector<int>(list.begin(), list.end()));
    const std::vector<std::pair<int, std::vector<int>>> expected = {
        {3, {30, 31}}, {7, {1, 70}}, {9, {90}}, {20, {2, 200}}, {25, {250}}};
    EXPECT_EQ(held, expected);
}

TEST_F(ContainerSerializeThreadedTest, SetsAndDequesRoundTrip)
{
    Set<String> set{String("x"), String("a")};
    std::string log;
    const Bytes bytes = WriteContainer(set, &log);
    EXPECT_EQ(bytes, ByteWriter().U32(2).Text("a").Text("x").mBytes);
    EXPECT_EQ(log, "B(Set)[]AaAaE(Set)");
    Set<int> ints;
    EXPECT_EQ(ReadContainer(ByteWriter().U32(3).U32(4).U32(4).U32(2).mBytes, ints), 1);
    EXPECT_EQ(std::vector<int>(ints.begin(), ints.end()), (std::vector<int>{2, 4}));

    Deque<int> deque;
    deque.push_back(3);
    deque.push_back(1);
    const Bytes dequeBytes = WriteContainer(deque, &log);
    EXPECT_EQ(dequeBytes, ByteWriter().U32(2).U32(3).U32(1).mBytes);
    EXPECT_EQ(log, "");
    Deque<int> dequeBack;
    dequeBack.push_back(9);
    EXPECT_EQ(ReadContainer(dequeBytes, dequeBack), 1);
    EXPECT_EQ(std::vector<int>(dequeBack.begin(), dequeBack.end()), (std::vector<int>{9, 3, 1}));
}

TEST_F(ContainerSerializeThreadedTest, ArraysBytesCallsAndAppending)
{
    DCArray<int> array;
    std::string log;
    EXPECT_EQ(WriteContainer(array, &log), ByteWriter().U32(0).mBytes);
    EXPECT_EQ(log, "B(DCArray)[]E(DCArray)");
    array.Push(5);
    array.Push(6);
    EXPECT_EQ(WriteContainer(array), ByteWriter().U32(2).U32(5).U32(6).mBytes);

    EXPECT_EQ(ReadContainer(ByteWriter().U32(3).U32(7).U32(8).U32(9).mBytes, array), 1);
    ASSERT_EQ(array.mSize, 5);
    EXPECT_EQ(array[0], 5);
    EXPECT_EQ(array[4], 9);

    for (int32_t count : {0, -1, -100000})
    {
        DCArray<int> untouched;
        untouched.Push(1);
        EXPECT_EQ(ReadContainer(ByteWriter().U32(static_cast<uint32_t>(count)).U32(77).mBytes, untouched), 1);
        EXPECT_EQ(untouched.mSize, 1);
    }

    DCArray<String> strings;
    strings.Push(String("one"));
    strings.Push(String(""));
    DCArray<String> stringsBack;
    EXPECT_EQ(ReadContainer(WriteContainer(strings), stringsBack), 1);
    ASSERT_EQ(stringsBack.mSize, 2);
    EXPECT_STREQ(stringsBack[0].c_str(), "one");

    SArray<float, 3> fixed;
    fixed[0] = 1.0f;
    fixed[2] = 3.0f;
    const Bytes fixedBytes = WriteContainer(fixed, &log);
    EXPECT_EQ(fixedBytes.size(), 12u);
    EXPECT_EQ(log, "B(SArray)[]AaAaAaE(SArray)");
    SArray<float, 3> fixedBack;
    EXPECT_EQ(ReadContainer(fixedBytes, fixedBack), 1);
    EXPECT_EQ(fixedBack[2], 3.0f);
}

TEST_F(ContainerSerializeThreadedTest, ArrayElementFailureStopsAndStays)
{
    DCArray<TestFailing> array;
    EXPECT_EQ(ReadContainer(ByteWriter().U32(4).U32(1).U32(2).U32(99).U32(4).mBytes, array), 0);
    ASSERT_EQ(array.mSize, 3);
    EXPECT_EQ(array[2].v, 99);
}

TEST_F(ContainerSerializeThreadedTest, FailedGrowthKeepsTheOldContents)
{
    DCArray<TestBig> array;
    TestBig* first = array.AddDefault();
    ASSERT_NE(first, nullptr);
    first->bytes[0] = 42;
    // 70,000 elements of 64 KiB cannot be reserved; the data is long enough to pass the count check.
    Bytes section = ByteWriter().U32(70000).mBytes;
    section.resize(section.size() + 70000, 0);
    EXPECT_EQ(ReadContainer(section, array), 3);
    ASSERT_EQ(array.mSize, 1);
    EXPECT_EQ(array[0].bytes[0], 42);
}

TEST_F(ContainerSerializeThreadedTest, CorruptCountsFailWithoutAllocating)
{
    const Bytes huge = ByteWriter().U32(0x7FFFFFFF).U32(1).mBytes;
    DCArray<int> array;
    EXPECT_EQ(ReadContainer(huge, array), 0);
    EXPECT_EQ(array.mCapacity, 0);
    List<int> list;
    EXPECT_EQ(ReadContainer(huge, list), 0);
    EXPECT_TRUE(list.empty());
    Set<int> set;
    EXPECT_EQ(ReadContainer(huge, set), 0);
    Map<String, bool> map;
    EXPECT_EQ(ReadContainer(huge, map), 0);
    EXPECT_TRUE(map.empty());
    Deque<int> deque;
    EXPECT_EQ(ReadContainer(huge, deque), 0);
}

// Counts are checked at the fewest bytes each element takes (8 for a Symbol, 12 for a Vector3,
// 4 for a String length...), not at one byte each: a section of 1000 bytes cannot hold 1000 of them.
TEST_F(ContainerSerializeThreadedTest, CountsAreCheckedAtEachElementsSmallestSize)
{
    Bytes section = ByteWriter().U32(1000).mBytes;
    section.resize(section.size() + 1000, 0);
    List<Symbol> list;
    EXPECT_EQ(ReadContainer(section, list), 0);
    EXPECT_TRUE(list.empty());
    DCArray<Vector3> array;
    EXPECT_EQ(ReadContainer(section, array), 0);
    EXPECT_EQ(array.mCapacity, 0);
    DCArray<String> strings;
    EXPECT_EQ(ReadContainer(section, strings), 0);
    EXPECT_EQ(strings.mCapacity, 0);
    Map<Symbol, int> map;
    EXPECT_EQ(ReadContainer(section, map), 0);
    EXPECT_TRUE(map.empty());
    Set<String> set;
    EXPECT_EQ(ReadContainer(section, set), 0);
    EXPECT_TRUE(set.empty());
}

// A count that fits at the smallest size still ends where the data ends: ten Strings announced,
// three of 20 characters stored. Before the third, the section no longer holds eight lengths.
TEST_F(ContainerSerializeThreadedTest, WalksEndWhereTheSectionEnds)
{
    const std::string twenty(20, 'x');
    ByteWriter w;
    w.U32(10);
    for (int i = 0; i < 3; ++i)
        w.Text(twenty.c_str());
    List<String> list;
    EXPECT_EQ(ReadContainer(w.mBytes, list), 0);
    EXPECT_EQ(list.size(), 2u);
    DCArray<String> array;
    EXPECT_EQ(ReadContainer(w.mBytes, array), 0);
    EXPECT_EQ(array.mSize, 2);
    EXPECT_LE(array.mCapacity, 10);
    // Stored whole, the same strings read back.
    ByteWriter whole;
    whole.U32(3);
    for (int i = 0; i < 3; ++i)
        whole.Text(twenty.c_str());
    List<String> complete;
    EXPECT_EQ(ReadContainer(whole.mBytes, complete), 1);
    EXPECT_EQ(complete.size(), 3u);
}

// Arrays larger than one reservation step read back whole, block-moved or element by element.
TEST_F(ContainerSerializeThreadedTest, LargeArraysReadInSteps)
{
    constexpr int32_t kCount = 3 * 0x10000 + 5;
    DCArray<int> numbers;
    DCArray<String> texts;
    for (int32_t i = 0; i < kCount; ++i)
        numbers.Push(i);
    for (int32_t i = 0; i < 0x10000 + 3; ++i)
        texts.Push(String(static_cast<uint32_t>(i)));
    DCArray<int> numbersBack;
    ASSERT_EQ(ReadContainer(WriteContainer(numbers), numbersBack), 1);
    ASSERT_EQ(numbersBack.mSize, kCount);
    EXPECT_EQ(numbersBack[kCount - 1], kCount - 1);
    DCArray<String> textsBack;
    ASSERT_EQ(ReadContainer(WriteContainer(texts), textsBack), 1);
    ASSERT_EQ(textsBack.mSize, texts.mSize);
    EXPECT_EQ(textsBack[texts.mSize - 1], texts[texts.mSize - 1]);
}

TEST_F(ContainerSerializeThreadedTest, SerializeCompleteVisitsEveryElement)
{
    DCArray<TestCounted> array;
    for (int v : {1, 2, 3})
        array.Push(TestCounted{v});
    MetaClassDescription* arrayType = GetMetaClassDescription<DCArray<TestCounted>>();
    gCountedCompleteCalls = 0;
    EXPECT_EQ(arrayType->GetOperation(75)(&array, arrayType, nullptr, nullptr), 0);
    EXPECT_EQ(gCountedCompleteCalls, 3);

    Map<int, TestCounted> map;
    map[1] = TestCounted{2};
    map[2] = TestCounted{1};
    MetaClassDescription* mapType = GetMetaClassDescription<Map<int, TestCounted>>();
    gCountedCompleteCalls = 0;
    EXPECT_EQ(mapType->GetOperation(75)(&map, mapType, nullptr, nullptr), 0);
    EXPECT_EQ(gCountedCompleteCalls, 2);

    DCArray<TestCounted> emptyArray;
    EXPECT_EQ(arrayType->GetOperation(75)(&emptyArray, arrayType, nullptr, nullptr), 1);
}

TEST_F(ContainerSerializeThreadedTest, PlainElementArraysMoveAsBlocks)
{
    DCArray<Vector3> points;
    for (int i = 0; i < 300; ++i)
        points.Push(Vector3{static_cast<float>(i), 0.5f, -static_cast<float>(i)});
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream out;
    out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    MetaClassDescription* d = GetMetaClassDescription<DCArray<Vector3>>();
    EXPECT_EQ(MetaSerializeObject(&out, &points, d), 1);
    out.Close();
    const Bytes bytes = StreamBytes(target);
    // The element class is listed as the default serialiser would list it.
    EXPECT_EQ(ReadU32(bytes, 16), 1u);
    EXPECT_EQ(ReadU64(bytes, 20), GetMetaClassDescription<Vector3>()->mHash);
    const Bytes section = DefaultSection(bytes);
    ASSERT_EQ(section.size(), 4u + 300 * 12);
    float y = 0;
    std::memcpy(&y, section.data() + 4 + 12 * 7 + 4, 4);
    EXPECT_EQ(y, 0.5f);

    DCArray<Vector3> back;
    EXPECT_EQ(ReadObject(bytes, back), 1);
    ASSERT_EQ(back.mSize, 300);
    EXPECT_EQ(back[299].x, 299.0f);
    EXPECT_EQ(back[299].z, -299.0f);
}

TEST_F(ContainerSerializeThreadedTest, NestedContainersOfObjectsRoundTrip)
{
    List<DCArray<int>> lists;
    lists.emplace_back();
    lists.back().Push(1);
    lists.emplace_back();
    List<DCArray<int>> listsBack;
    EXPECT_EQ(ReadContainer(WriteContainer(lists), listsBack), 1);
    ASSERT_EQ(listsBack.size(), 2u);
    EXPECT_EQ(listsBack.front()[0], 1);

    DCArray<TestAB> objects;
    objects.Push(TestAB{1.0f, String("x")});
    objects.Push(TestAB{2.0f, String("yy")});
    const Bytes bytes = WriteObject(objects);
    DCArray<TestAB> objectsBack;
    EXPECT_EQ(ReadObject(bytes, objectsBack), 1);
    ASSERT_EQ(objectsBack.mSize, 2);
    EXPECT_STREQ(objectsBack[1].b.c_str(), "yy");
}

TEST_F(ContainerSerializeThreadedTest, BitSetWords)
{
    uint32_t words[2] = {0x11223344, 0x55667788};
    Ptr<DataStream> target = NewMemoryStream();
    MetaStream out;
    out.Attach(target, eMetaStreamMode_Write, MetaStreamParams());
    EXPECT_EQ(SerializeBitSetWords<2>(words, &out), 1);
    out.Close();
    const Bytes section = DefaultSection(StreamBytes(target));
    EXPECT_EQ(section, ByteWriter().U32(0x11223344).U32(0x55667788).mBytes);
}
} // namespace
