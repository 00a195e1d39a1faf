// The voting client's records: web-client properties by kind, ballots and their choices.

#include "network/voting/VarnNetBallot.h"
#include "network/voting/VarnNetWebClient.h"

#include <gtest/gtest.h>

namespace
{

CVarnNetWebClient JoinedClient()
{
    CVarnNetWebClient client;
    const std::string uuid = "u1";
    const std::string name = "Ann";
    client.SetPropertyOfKind("uuid", &uuid, VARNNET_PROP_ROOM);
    client.SetPropertyOfKind("name", &name, VARNNET_PROP_ROOM);
    return client;
}

TEST(VarnNetWebClientTest, JoinPropertiesCanNeitherBeReplacedNorRemoved)
{
    CVarnNetWebClient client = JoinedClient();
    EXPECT_FALSE(client.SetProperty("uuid", "other"));
    EXPECT_FALSE(client.SetProperty("name", nullptr));
    const std::string vote = "2";
    EXPECT_FALSE(client.SetPropertyOfKind("name", &vote, VARNNET_PROP_VOTE));
    EXPECT_STREQ(client.GetProperty("uuid").c_str(), "u1");
    EXPECT_STREQ(client.GetProperty("name").c_str(), "Ann");
    EXPECT_STREQ(client.GetProperty("absent").c_str(), "");
}

TEST(VarnNetWebClientTest, RemovingAPropertyTwiceFailsTheSecondTime)
{
    CVarnNetWebClient client = JoinedClient();
    const std::string one = "1";
    ASSERT_TRUE(client.SetPropertyOfKind("vote", &one, VARNNET_PROP_VOTE));
    ASSERT_TRUE(client.SetPropertyOfKind("thumbsup", &one, VARNNET_PROP_FEEDBACK));
    EXPECT_TRUE(client.SetProperty("vote", nullptr));
    EXPECT_FALSE(client.SetProperty("vote", nullptr));
    EXPECT_TRUE(client.SetProperty("thumbsup", nullptr));
    EXPECT_FALSE(client.SetProperty("thumbsup", nullptr));
}

TEST(VarnNetWebClientTest, ResettingCountersKeepsThemWhileRemovingTheKindDeletesThem)
{
    CVarnNetWebClient client = JoinedClient();
    EXPECT_FALSE(client.RemovePropertiesOfKind(VARNNET_PROP_ROOM));
    EXPECT_TRUE(client.RemovePropertiesOfKind(VARNNET_PROP_FEEDBACK)); // none there: still true
    const std::string five = "5";
    client.SetPropertyOfKind("thumbsup", &five, VARNNET_PROP_FEEDBACK);
    client.SetPropertyOfKind("thumbsdown", &five, VARNNET_PROP_FEEDBACK);
    client.SetProperty("score", "5");
    EXPECT_TRUE(client.ResetCounters());
    EXPECT_STREQ(client.GetProperty("thumbsup").c_str(), "0");
    EXPECT_STREQ(client.GetProperty("thumbsdown").c_str(), "0");
    EXPECT_STREQ(client.GetProperty("score").c_str(), "5");
    EXPECT_TRUE(client.RemovePropertiesOfKind(VARNNET_PROP_FEEDBACK));
    EXPECT_EQ(client.FindProperty("thumbsup"), nullptr);
    EXPECT_EQ(client.FindProperty("thumbsdown"), nullptr);
    EXPECT_EQ(client.GetProperties().size(), 3u); // uuid, name, score
}

TEST(VarnNetWebClientTest, PropertiesStayWithinTheirLimits)
{
    CVarnNetWebClient client;
    const std::string longText(CVarnNetWebClient::kMaxPropertyBytes + 1, 'x');
    const std::string fits(CVarnNetWebClient::kMaxPropertyBytes, 'x');
    EXPECT_FALSE(client.SetProperty("long", longText.c_str()));
    EXPECT_FALSE(client.SetProperty(longText.c_str(), "v"));
    EXPECT_TRUE(client.SetProperty("fits", fits.c_str()));
    for (size_t i = 1; i < CVarnNetWebClient::kMaxProperties; ++i)
        ASSERT_TRUE(client.SetProperty(("p" + std::to_string(i)).c_str(), "v"));
    EXPECT_FALSE(client.SetProperty("one too many", "v"));
    EXPECT_TRUE(client.SetProperty("p1", "replaced")); // a replacement adds nothing
}

TEST(VarnNetBallotTest, ChoicesKeepTheirOrderAndFieldsTheirFirstValueInNameOrder)
{
    CVarnNetBallot ballot("B");
    auto* first = static_cast<CVarnNetBallotChoice*>(ballot.AddChoice());
    auto* second = static_cast<CVarnNetBallotChoice*>(ballot.AddChoice());
    EXPECT_TRUE(first->SetField("text", "Go"));
    EXPECT_TRUE(first->SetField("id", "1"));
    EXPECT_FALSE(first->SetField("id", "9"));
    EXPECT_TRUE(second->SetField("id", "2"));
    EXPECT_EQ(ballot.GetBallotID(), "B");
    ASSERT_EQ(ballot.GetChoices().size(), 2u);
    EXPECT_EQ(ballot.GetChoices()[0].get(), first);
    EXPECT_EQ(ballot.GetChoices()[1]->GetField("id"), "2");
    EXPECT_EQ(first->GetField("id"), "1");
    EXPECT_EQ(first->GetField("none"), "");
    std::string order;
    for (const auto& [name, value] : first->GetFields())
        order += name + "=" + value + ";";
    EXPECT_EQ(order, "id=1;text=Go;");
}

} // namespace
