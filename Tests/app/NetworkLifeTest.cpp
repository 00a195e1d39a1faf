// The HTTP client lives for one life of the engine: made at its start, gone (its transfers ended)
// at its end, and the web-service headers computed anew in the next life.

#include "ShellTestSupport.h"

#include "address/ResourceConcreteLocation.h"
#include "app/prefs/EnginePrefsSteps.h"
#include "app/shell/EnginePlatformSteps.h"
#include "containers/Map.h"
#include "network/Http.h"
#include "network/ServiceHeaders.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"

namespace
{

TEST(NetworkLifeTest, TheHttpClientAndServiceHeadersLastOneLife)
{
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    EXPECT_NE(Http::GetClient(), nullptr);
    EXPECT_FALSE(Http::IsShuttingDown());
    SetServiceToken(String("life token"));
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    EXPECT_EQ(headers[String("X-VHG-token")], String("life token"));
    GameEngine::Shutdown();
    EXPECT_EQ(Http::GetClient(), nullptr);
    EXPECT_TRUE(Http::IsShuttingDown());
    EXPECT_FALSE(HasServiceToken());

    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    EXPECT_NE(Http::GetClient(), nullptr);
    EXPECT_FALSE(Http::IsShuttingDown());
    GameEngine::Shutdown();
}

// The user location's step starts cloud sync: the transfer queue lives for the life and receives
// into the user's folder while no "<CloudUserSpace>/" exists.
TEST(NetworkLifeTest, TheCloudTransferQueueLastsOneLife)
{
    InstallEnginePrefs();
    InstallEnginePlatform();
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    ASSERT_TRUE(HasNetworkCloudSyncFileManager());
    const Ptr<ResourceConcreteLocation> receiving = GetNetworkCloudSyncFileManager()->GetLocation();
    EXPECT_EQ(receiving.Get(), ResourceLocationFind(Symbol("<User>/")).Get());
    EXPECT_NE(receiving.Get(), nullptr);
    GameEngine::Shutdown();
    EXPECT_FALSE(HasNetworkCloudSyncFileManager());
}

} // namespace
