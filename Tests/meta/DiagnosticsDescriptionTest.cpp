// The descriptions of the console's line records and of telemetry events, which the core hands out
// as type ids and the description layer builds.

#include "core/diag/ConsoleBase.h"
#include "core/diag/EventLoggerEvent.h"
#include "core/diag/TextBuffer.h"
#include "core/object/FunctionBase.h"
#include "meta/MetaClassDescription.h"
#include "support/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

TEST(TextBufferTest, LineDescriptionHasTheLengthMember)
{
    MetaClassDescription* description = GetMetaClassDescription<TextBuffer::Line>();
    EXPECT_STREQ(description->GetName().c_str(), "TextBuffer::Line");
    const MetaMemberDescription* length = description->FindMember("mLength");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->mOffset, 0);
    EXPECT_EQ(length->mpNextMember, nullptr);
}

TEST(EventLoggerEventDescriptionTest, NamesTheEventAndItsTwoMembers)
{
    MetaClassDescription* description = GetMetaClassDescription<EventLoggerEvent>();
    EXPECT_STREQ(description->GetName().c_str(), "EventLoggerEvent");
    MetaMemberDescription* id = description->FindMember("mEventID");
    MetaMemberDescription* severity = description->FindMember("mMaxSeverity");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(severity, nullptr);
    EventLoggerEvent event;
    event.mEventID = 17;
    event.mMaxSeverity = 20;
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&event) + id->mOffset), 17);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(&event) + severity->mOffset), 20);
    EXPECT_EQ(id->mpMemberDesc, GetMetaClassDescription<int32_t>());
    EXPECT_EQ(description->New(), nullptr);
}

// A listener that keeps the description each line comes with.
class DescriptionListener final : public FunctionBase
{
public:
    bool Equals(const FunctionBase* other) const override { return other == this; }
    void Call(const void*, MetaClassDescription* description) override { mpSeen = description; }
    MetaClassDescription* mpSeen = nullptr;
};

TEST(ConsoleLineDescriptionTest, ListenersReceiveTheLineDescriptionOnceTypesAreRegistered)
{
    StartMetaTypes();
    EXPECT_EQ(TextBuffer::Line::spDescription, GetMetaClassDescription<TextBuffer::Line>());
    ConsoleBase console;
    auto* listener = new DescriptionListener;
    console.GetListeners().AddCallback(listener);
    console.Printf("a line\n");
    EXPECT_EQ(listener->mpSeen, GetMetaClassDescription<TextBuffer::Line>());
}

} // namespace
