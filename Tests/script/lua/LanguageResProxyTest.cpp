// The language resource reference: its description, its text form with and without the language
// lookup, its state checksum, and the string scripts receive for it.

#include "../ScriptTestState.h"

#include "containers/MetaToString.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "script/lua/LanguageResProxy.h"
#include "script/lua/LuaValueConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

namespace
{
int gLanguageLookups = 0;

// Two lines of a loaded language database: 42 and 0xFFFFFFFF.
bool LookUpTestLanguageLine(uint32_t id, String& text)
{
    ++gLanguageLookups;
    if (id == 42)
        text = "Hello there";
    else if (id == 0xFFFFFFFFu)
        text = "Last line";
    else
        return false;
    return true;
}

class LanguageResProxyTest : public testing::Test
{
protected:
    void SetUp() override { gLanguageLookups = 0; }
    void TearDown() override { SetLanguageResTextHook(nullptr); }
};

uint32_t StateCrcOf(void* pValue, MetaClassDescription* pType, int32_t& result)
{
    MetaOperationStateCrc crc;
    result = PerformMetaOperation(pValue, pType, nullptr, eMetaOpId_StateCrc, &MetaOperation_StateCrc_Default, &crc);
    return crc.mCrc;
}
} // namespace

TEST_F(LanguageResProxyTest, TheDescriptionHoldsOneIdMemberAndTheChecksumAndTextOperations)
{
    MetaClassDescription* d = GetMetaClassDescription<LanguageResProxy>();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsInitialised());
    EXPECT_STREQ(d->GetName().c_str(), "LanguageResProxy");
    EXPECT_EQ(FindMetaClassDescription(Symbol("LanguageResProxy")), d);
    EXPECT_EQ(d->mClassSize, 4);
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "mID");
    EXPECT_EQ(d->mpFirstMember->mOffset, 0);
    EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<uint32_t>());
    EXPECT_EQ(d->mpFirstMember->mpNextMember, nullptr);
    EXPECT_NE(d->GetOperation(eMetaOpId_StateCrc), nullptr);
    EXPECT_NE(d->GetOperation(eMetaOpId_ToString), nullptr);
    EXPECT_EQ(d->GetOperation(eMetaOpId_FromString), nullptr);

    // Constructed and copied as a plain 32-bit value.
    alignas(LanguageResProxy) unsigned char storage[sizeof(LanguageResProxy)];
    std::fill(std::begin(storage), std::end(storage), static_cast<unsigned char>(0xAB));
    d->Construct(storage);
    EXPECT_EQ(reinterpret_cast<LanguageResProxy*>(storage)->mID, 0u);
    const LanguageResProxy source{77};
    d->Destroy(storage);
    d->CopyConstruct(storage, &source);
    EXPECT_EQ(reinterpret_cast<LanguageResProxy*>(storage)->mID, 77u);
    d->Destroy(storage);
}

// The text form and what scripts receive for it: the lookup's text for an id a database holds,
// empty otherwise; id 0 asks no database, and without a lookup every text is empty.
TEST_F(LanguageResProxyTest, TheTextFormIsTheLanguageLineOrEmpty)
{
    ScriptTestState lua;
    const struct
    {
        uint32_t id;
        bool lookupInstalled;
        const char* text;
        int lookups;
    } cases[] = {
        {42, true, "Hello there", 1}, {0xFFFFFFFFu, true, "Last line", 1}, {43, true, "", 1}, {0, true, "", 0},
        {42, false, "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "id " << c.id << (c.lookupInstalled ? " with" : " without") << " lookup");
        SetLanguageResTextHook(c.lookupInstalled ? &LookUpTestLanguageLine : nullptr);
        gLanguageLookups = 0;
        const LanguageResProxy proxy{c.id};

        String text("stale");
        EXPECT_EQ(MetaToString(proxy, text), eMetaOp_Succeed);
        EXPECT_STREQ(text.c_str(), c.text);
        EXPECT_EQ(gLanguageLookups, c.lookups);

        lua_settop(lua.L, 0);
        EXPECT_EQ(ToLua(lua.L, &proxy, GetMetaClassDescription<LanguageResProxy>()).Get(), nullptr);
        ASSERT_EQ(lua_gettop(lua.L), 1);
        ASSERT_EQ(lua_type(lua.L, 1), LUA_TSTRING);
        EXPECT_STREQ(lua_tostring(lua.L, 1), c.text);
    }
    lua_settop(lua.L, 0);
}

TEST_F(LanguageResProxyTest, TheStateChecksumFoldsTheIdAndAlwaysSucceeds)
{
    MetaClassDescription* d = GetMetaClassDescription<LanguageResProxy>();
    const uint32_t ids[] = {0, 1, 42, 0x80000000u, 0xFFFFFFFFu};
    std::set<uint32_t> seen;
    for (uint32_t id : ids)
    {
        SCOPED_TRACE(id);
        LanguageResProxy proxy{id};
        uint32_t plain = id;
        int32_t proxyResult = 0;
        int32_t plainResult = 0;
        const uint32_t proxyCrc = StateCrcOf(&proxy, d, proxyResult);
        EXPECT_EQ(proxyResult, eMetaOp_Succeed);
        EXPECT_EQ(proxyCrc, StateCrcOf(&plain, GetMetaClassDescription<uint32_t>(), plainResult));
        EXPECT_TRUE(seen.insert(proxyCrc).second) << "two ids fold to one checksum";
    }
}
