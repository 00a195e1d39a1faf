// The dialog tools' database session the engine carries without connecting: start and stop, the
// connection test, the name lists and the quoting of texts for queries.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialog/DialogToolSession.h"

namespace
{
TEST(DialogToolSessionTest, StartingResetsTheSessionAndStoppingGivesTheBuffersBack)
{
    DialogToolSession& session = DialogToolSession::Get();
    session.SetCounter(0, 3);
    session.SetCounter(1, 4);
    session.SetConnectionText(0, String("server"));
    EXPECT_TRUE(session.IsConnected());
    session.Start();
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(session.GetCounter(0), 0);
    EXPECT_TRUE(session.GetConnectionText(0).empty());
    EXPECT_TRUE(session.HasScratchBuffers());
    session.SetCounter(0, 1);
    EXPECT_FALSE(session.IsConnected()); // both counters must be above 0
    session.Stop();
    EXPECT_FALSE(session.HasScratchBuffers());
}

TEST(DialogToolSessionTest, NamesAreReadByPositionInOrder)
{
    DialogToolSession& session = DialogToolSession::Get();
    session.GetNames(1).clear();
    session.GetNames(1)[String("beta")] = 2;
    session.GetNames(1)[String("alpha")] = 1;
    EXPECT_EQ(session.GetNameAt(1, 0), String("alpha"));
    EXPECT_EQ(session.GetNameAt(1, 1), String("beta"));
    EXPECT_TRUE(session.GetNameAt(1, 2).empty());
    EXPECT_TRUE(session.GetNameAt(1, -1).empty());
    EXPECT_TRUE(session.GetNameAt(0, 0).empty());
    session.GetNames(1).clear();
}

TEST(DialogToolSessionTest, QuotingDoublesQuotesAndStopsNearTheBuffersEnd)
{
    DialogToolSession& session = DialogToolSession::Get();
    EXPECT_STREQ(session.QuoteForQuery(String("it's 'quoted'")), "it''s ''quoted''");
    EXPECT_STREQ(session.QuoteForQuery(String()), "");
    const std::string plain(5000, 'a');
    EXPECT_EQ(std::strlen(session.QuoteForQuery(String(plain.c_str()))), 4094u);
    // A quote that crosses the stop adds its double: one past it.
    const std::string quoted = std::string(4093, 'a') + "'bc";
    EXPECT_EQ(std::strlen(session.QuoteForQuery(String(quoted.c_str()))), 4095u);
    session.Stop();
}
} // namespace
