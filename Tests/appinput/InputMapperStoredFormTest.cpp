// The stored input mapper: its description (name, then the mappings; a mapping's four stored
// fields), its extension and handle type, round trips through the engine's writer, and what a
// stored mapper does not carry (script references, delegates, activation).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "InputMapperTestSupport.h"

#include "app/input/InputMapper.h"
#include "meta/MetaClassDescription.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
struct StoredMapping
{
    int32_t code;
    int32_t event;
    const char* function;
    int32_t controllerOverride;
};

std::vector<std::string> DescribedMembers(MetaClassDescription* d)
{
    std::vector<std::string> described;
    for (MetaMemberDescription* m = d->mpFirstMember; m; m = m->mpNextMember)
        described.push_back(std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str() + ":" +
                            std::to_string(m->mFlags));
    return described;
}

void ExpectMappings(const InputMapper& mapper, const std::vector<StoredMapping>& expected)
{
    ASSERT_EQ(mapper.GetMappingCount(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        const InputMapper::EventMapping* mapping = mapper.GetMapping(static_cast<int32_t>(i));
        ASSERT_NE(mapping, nullptr);
        EXPECT_EQ(mapping->mInputCode, expected[i].code);
        EXPECT_EQ(mapping->mEvent, expected[i].event);
        EXPECT_STREQ(mapping->mScriptFunction.c_str(), expected[i].function);
        EXPECT_EQ(mapping->mControllerIndexOverride, expected[i].controllerOverride);
        EXPECT_EQ(mapping->mScriptFunctionRef, 0);
    }
}

bool Contains(const Bytes& bytes, const std::string& text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}
} // namespace

class InputMapperStoredForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterInputMapperTypes();
    }
};

TEST_F(InputMapperStoredForm, DescribesTheNameThenTheMappingsUnderImap)
{
    MetaClassDescription* d = GetMetaClassDescription<InputMapper>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "InputMapper");
    EXPECT_STREQ(d->mpExt, "imap");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("imap"), d);
    EXPECT_EQ(d->mClassSize, static_cast<int32_t>(sizeof(InputMapper)));
    EXPECT_EQ(DescribedMembers(d),
              (std::vector<std::string>{"mName:String:0", "mMappedEvents:DCArray<InputMapper::EventMapping>:0"}));
    for (int32_t op :
         {int32_t{eMetaOpId_Serialize}, int32_t{eMetaOpId_SetObjectName}, int32_t{eMetaOpId_HandleObjectSet}, 16})
        EXPECT_NE(d->GetOperation(op), nullptr) << op;

    const std::string intName = GetMetaClassDescription<int32_t>()->GetName().c_str();
    MetaClassDescription* mapping = GetMetaClassDescription<InputMapper::EventMapping>();
    ASSERT_NE(mapping, nullptr);
    EXPECT_STREQ(mapping->GetName().c_str(), "InputMapper::EventMapping");
    EXPECT_EQ(DescribedMembers(mapping),
              (std::vector<std::string>{"mInputCode:" + intName + ":64", "mEvent:" + intName + ":64",
                                        "mScriptFunction:String:0", "mControllerIndexOverride:" + intName + ":0"}));

    MetaClassDescription* handle = GetMetaClassDescription<Handle<InputMapper>>();
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(handle->GetName().c_str(), "Handle<InputMapper>");
}

TEST_F(InputMapperStoredForm, RoundTripsNamesAndMappingsButNoRunTimeState)
{
    struct Case
    {
        const char* name;
        const char* mapperName;
        std::vector<StoredMapping> mappings;
    };
    const std::string longName(999, 'f');
    const Case cases[] = {
        {"empty", "", {}},
        {"one mapping", "ui.imap", {{13, 0, "OnReturn", -1}}},
        {"agent marker, overrides, odd numbers",
         "play.imap",
         {{768, 0, "OnClick_<AGENT>", 2}, {-7, 1, "", -1}, {0x7FFFFFFF, -2147483647 - 1, "A B", 0}}},
        {"a long function name", "long.imap", {{784, 1, longName.c_str(), 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        inputtest::RecordingMapper written(c.mapperName);
        for (const StoredMapping& m : c.mappings)
            written.AddEvent(m.code, m.event, m.function, m.controllerOverride);
        // A watched mapping (with a delegate) is stored like any other.
        const int32_t watched = written.Watch(784, 0);
        std::vector<StoredMapping> expected = c.mappings;
        expected.push_back({784, 0, "", -1});
        ASSERT_EQ(written.GetMapping(watched)->mpCallbacks->Count(), 1);

        int32_t result = 0;
        const Bytes stream = WriteObject(static_cast<InputMapper&>(written), &result);
        EXPECT_EQ(result, eMetaOp_Succeed);
        const Bytes section = DefaultSection(stream);
        for (const StoredMapping& m : c.mappings)
            EXPECT_TRUE(Contains(section, m.function)) << m.function;

        // A new mapper, as the object cache makes it; its name is overwritten.
        InputMapper back;
        back.SetName("stale");
        EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
        EXPECT_STREQ(back.GetName().c_str(), c.mapperName);
        ExpectMappings(back, expected);
        EXPECT_FALSE(back.IsActive());
        for (int32_t i = 0; i < back.GetMappingCount(); ++i)
            EXPECT_EQ(back.GetMapping(i)->mpCallbacks->Count(), 0) << i;
    }
}

TEST_F(InputMapperStoredForm, ACutStreamFailsToRead)
{
    InputMapper written;
    written.SetName("cut.imap");
    written.AddEvent(13, 0, "OnReturn", -1);
    written.AddEvent(768, 0, "OnClick_<AGENT>", -1);
    const Bytes stream = WriteObject(written);
    ASSERT_GT(stream.size(), 8u);
    const Bytes cut(stream.begin(), stream.end() - 6);
    InputMapper back;
    EXPECT_NE(ReadObject(cut, back), eMetaOp_Succeed);
}

TEST_F(InputMapperStoredForm, NamingSetsTheNameAndTheEmptyOperationSucceeds)
{
    MetaClassDescription* d = GetMetaClassDescription<InputMapper>();
    InputMapper mapper;
    String name("menu.imap");
    EXPECT_EQ(PerformMetaOperation(&mapper, d, nullptr, eMetaOpId_SetObjectName, nullptr, &name), eMetaOp_Succeed);
    EXPECT_STREQ(mapper.GetName().c_str(), "menu.imap");
    EXPECT_EQ(PerformMetaOperation(&mapper, d, nullptr, 16, nullptr, nullptr), eMetaOp_Succeed);
}
