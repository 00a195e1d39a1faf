#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"
#include "app/input/PlatformInputMapper.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

class PlatformInputMapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformInputMapper::BuildPCMappings();
        InputMapper::SetInputEnabled(true);
    }
    void TearDown() override
    {
        InputMapper::SetInputEnabled(false);
        InputMapper::ProcessEvents();
        PlatformInputMapper::Destroy();
    }

    static std::vector<int32_t> QueuedCodes()
    {
        std::vector<int32_t> codes;
        for (int32_t i = 0; i < InputMapper::GetQueuedEventCount(); ++i)
            codes.push_back(InputMapper::GetQueuedEvent(i)->mKey);
        return codes;
    }
};

TEST_F(PlatformInputMapperTest, CodesForInputCodeInTableOrder)
{
    const PlatformInputMapper* mapper = PlatformInputMapper::Get();
    ASSERT_NE(mapper, nullptr);
    DCArray<int32_t> codes;
    codes.Push(99);
    mapper->GetPlatformCodesForInputCode(768, codes);
    ASSERT_EQ(codes.GetSize(), 2);
    EXPECT_EQ(codes[0], 4224);
    EXPECT_EQ(codes[1], 4352);
    mapper->GetPlatformCodesForInputCode(769, codes);
    ASSERT_EQ(codes.GetSize(), 2);
    EXPECT_EQ(codes[0], 4225);
    EXPECT_EQ(codes[1], 4353);
    mapper->GetPlatformCodesForInputCode(784, codes);
    EXPECT_EQ(codes.GetSize(), 0);
    mapper->GetPlatformCodesForInputCode(5000, codes);
    EXPECT_EQ(codes.GetSize(), 0);
    EXPECT_EQ(mapper->GetMappingCount(), 22);
}

TEST_F(PlatformInputMapperTest, HasMappingForInputCode)
{
    const PlatformInputMapper* mapper = PlatformInputMapper::Get();
    EXPECT_TRUE(mapper->HasMappingForInputCode(768));
    EXPECT_TRUE(mapper->HasMappingForInputCode(521));
    EXPECT_FALSE(mapper->HasMappingForInputCode(770));
    EXPECT_FALSE(mapper->HasMappingForInputCode(-1));
    EXPECT_FALSE(mapper->HasMappingForInputCode(4096));
}

TEST_F(PlatformInputMapperTest, LeftClickQueuesBothEngineCodesWithTheSameData)
{
    InputMapper* target = nullptr;
    InputMapper::QueueEvent(4224, 0, 0.25f, 0.75f, nullptr, 3, &target);
    ASSERT_EQ(QueuedCodes(), (std::vector<int32_t>{816, 768}));
    for (int32_t i = 0; i < 2; ++i)
    {
        const InputRawEvent* event = InputMapper::GetQueuedEvent(i);
        EXPECT_EQ(event->mType, 0);
        EXPECT_EQ(event->mX, 0.25f);
        EXPECT_EQ(event->mY, 0.75f);
        EXPECT_EQ(event->mController, 3);
        EXPECT_EQ(event->mpTarget, nullptr);
    }
}

TEST_F(PlatformInputMapperTest, EveryMappedEventCarriesTheTarget)
{
    InputMapper mapper;
    InputMapper* target = &mapper;
    InputMapper::QueueEvent(4352, 1, 0.0f, 0.0f, nullptr, -1, &target);
    EXPECT_EQ(target, nullptr);
    ASSERT_EQ(QueuedCodes(), (std::vector<int32_t>{512, 768}));
    EXPECT_EQ(InputMapper::GetQueuedEvent(0)->mpTarget, &mapper);
    EXPECT_EQ(InputMapper::GetQueuedEvent(1)->mpTarget, &mapper);
}

TEST_F(PlatformInputMapperTest, SingleRowsAndUnmappedFamilies)
{
    struct Case
    {
        int32_t platformCode;
        std::vector<int32_t> queued;
    };
    const Case cases[] = {
        {InputCode::kXboxX, {514}},
        {InputCode::kXboxLeft, {527}},
        {InputCode::kXboxBack, {518}},
        {InputCode::kXboxStart, {519}},
        {4608, {}},
        {4226, {}},
    };
    for (const Case& c : cases)
    {
        InputMapper::QueueEvent(c.platformCode, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
        EXPECT_EQ(QueuedCodes(), c.queued) << c.platformCode;
        InputMapper::ProcessEvents();
    }
}

TEST_F(PlatformInputMapperTest, NothingWithoutTheMapper)
{
    PlatformInputMapper::Destroy();
    InputMapper::QueueEvent(4224, 0, 0.0f, 0.0f, nullptr, -1, nullptr);
    EXPECT_EQ(InputMapper::GetQueuedEventCount(), 0);
}

} // namespace
