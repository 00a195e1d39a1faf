#include "core/thread/PlatformProcessorInfo.h"
#include "os/SystemInfo.h"

#include <gtest/gtest.h>

namespace
{

TEST(PlatformProcessorInfo, DefaultsAndThePCFigures)
{
    PlatformProcessorInfo info;
    EXPECT_EQ(info.processorCount, 1);
    EXPECT_EQ(info.configuredCount, -1);
    EXPECT_EQ(info.firstProcessor, 0);
    EXPECT_TRUE(info.deviceType.empty());

    info.configuredCount = 6;
    info.firstProcessor = 2;
    GetPCDeviceInfo(info);
    EXPECT_EQ(info.processorCount, os::GetLogicalProcessorCount());
    EXPECT_GE(info.processorCount, 1);
    EXPECT_STREQ(info.deviceType.c_str(), "PC");
    EXPECT_STREQ(info.model.c_str(), "PC");
    char name[1024];
    os::GetComputerName(name, sizeof(name));
    EXPECT_STREQ(info.computerName.c_str(), name);
    EXPECT_EQ(info.configuredCount, 6); // left as the caller set them
    EXPECT_EQ(info.firstProcessor, 2);
}

} // namespace
