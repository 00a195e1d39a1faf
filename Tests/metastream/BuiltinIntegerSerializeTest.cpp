// The ten built-in integer descriptions serialise with the serialiser of the named intrinsic of the
// same width and signedness: different names, identical bytes.

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "meta/IntrinsicTypes.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
// The value part of a written stream: what follows the header, which names the written type.
template <class T>
Bytes ValueBytes(T value)
{
    int32_t result = 0;
    const Bytes all = WriteObject(value, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    return Bytes(all.end() - static_cast<std::ptrdiff_t>(sizeof(T)), all.end());
}

template <class Builtin, class Named>
void ExpectSameBytes(const char* pBuiltin, const char* pNamed, int64_t value)
{
    SCOPED_TRACE(pBuiltin);
    MetaClassDescription* builtin = GetMetaClassDescription<Builtin>();
    MetaClassDescription* named = GetMetaClassDescription<Named>();
    ASSERT_NE(builtin, named);
    EXPECT_EQ(std::string(builtin->GetName().c_str()), pBuiltin);
    EXPECT_EQ(std::string(named->GetName().c_str()), pNamed);
    EXPECT_NE(builtin->mHash, named->mHash);
    ASSERT_NE(builtin->GetOperation(eMetaOpId_Serialize), nullptr);
    EXPECT_EQ(builtin->GetOperation(eMetaOpId_Serialize), named->GetOperation(eMetaOpId_Serialize));
    static_assert(sizeof(Builtin) == sizeof(Named));
    const Bytes builtinBytes = ValueBytes(static_cast<Builtin>(value));
    const Bytes namedBytes = ValueBytes(static_cast<Named>(value));
    EXPECT_EQ(builtinBytes, namedBytes);
    Bytes expected(sizeof(Named));
    const Named asNamed = static_cast<Named>(value);
    std::memcpy(expected.data(), &asNamed, sizeof(Named));
    EXPECT_EQ(builtinBytes, expected);
}

class BuiltinIntegerSerializeThreadedTest : public ::testing::Test
{
protected:
    void SetUp() override { StartSerialisation(); }
};

TEST_F(BuiltinIntegerSerializeThreadedTest, BuiltinsWriteTheBytesOfTheNamedIntrinsic)
{
    ExpectSameBytes<char, int8_t>("char", "int8", -5);
    ExpectSameBytes<MetaRuntimeInt::UChar, uint8_t>("unsignedchar", "uint8", 0xf1);
    ExpectSameBytes<MetaRuntimeInt::Short, int16_t>("short", "int16", -1234);
    ExpectSameBytes<MetaRuntimeInt::UShort, uint16_t>("unsignedshort", "uint16", 0xbeef);
    ExpectSameBytes<MetaRuntimeInt::Int, int32_t>("int", "int32", -123456789);
    ExpectSameBytes<MetaRuntimeInt::UInt, uint32_t>("unsignedint", "uint32", 0xdeadbeef);
    ExpectSameBytes<long32, int32_t>("long", "int32", -987654321);
    ExpectSameBytes<ulong32, uint32_t>("unsignedlong", "uint32", 0xcafef00d);
    ExpectSameBytes<long long, int64_t>("__int64", "int64", -1234567890123456789LL);
    ExpectSameBytes<unsigned long long, uint64_t>("unsigned__int64", "uint64", 0x0123456789abcdefLL);
}
} // namespace
