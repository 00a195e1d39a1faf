// The HTTP client lives for one life of the engine: made at its start, gone (its transfers ended)
// at its end, and the web-service headers computed anew in the next life.

#include "ShellTestSupport.h"

#include "address/ResourceConcreteLocation.h"
#include "app/prefs/EnginePrefsSteps.h"
#include "app/shell/EnginePlatformSteps.h"
#include "containers/Map.h"
#include "network/Http.h"
#include "network/ServiceHeaders.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"

#include <string>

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

// The user location's step starts cloud sync: the manager and the transfer queue live for the
// life, and the queue receives into the "Net/" folder the manager binds as "<CloudUserSpace>/".
TEST(NetworkLifeTest, TheCloudSyncManagerAndTransferQueueLastOneLife)
{
    InstallEnginePrefs();
    InstallEnginePlatform();
    ASSERT_TRUE(GameEngine::InitializeOnce(nullptr));
    ASSERT_TRUE(HasNetworkCloudSync());
    ASSERT_TRUE(HasNetworkCloudSyncFileManager());
    const Ptr<ResourceConcreteLocation> receiving = GetNetworkCloudSyncFileManager()->GetLocation();
    EXPECT_NE(receiving.Get(), nullptr);
    EXPECT_EQ(receiving.Get(), ResourceLocationFind(Symbol("<CloudUserSpace>/")).Get());
    EXPECT_NE(ResourceLocationFind(Symbol("<CloudUser>/")).Get(), nullptr);
    const std::string patchPath = GetNetworkCloudSync()->GetPatchPath().c_str();
    EXPECT_TRUE(patchPath.size() > 4 && patchPath.substr(patchPath.size() - 4) == "Net/") << patchPath;
    GameEngine::Shutdown();
    EXPECT_FALSE(HasNetworkCloudSync());
    EXPECT_FALSE(HasNetworkCloudSyncFileManager());
}

} // namespace
