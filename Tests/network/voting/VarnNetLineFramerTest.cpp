#include "network/voting/VarnNetLineFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

void Collect(void* context, const char* line, size_t length)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(line, length);
}

struct FramerCase
{
    const char* name;
    size_t limit;
    std::vector<std::string> receives;
    std::vector<std::string> lines;
    bool lastFeedOk;
    size_t pendingAfter;
};

// Receives as a socket might cut them: lines come out only once the gathered bytes end with CR LF,
// or, past the limit, up to the last line end; a line longer than the limit ends the connection.
TEST(VarnNetLineFramerTest, ReleasesLinesAsTheServiceEndsThem)
{
    const std::vector<FramerCase> cases = {
        {"one line", 64, {"a\r\n"}, {"a"}, true, 0},
        {"CR LF split over two receives", 64, {"a\r", "\nb\r\n"}, {"a", "b"}, true, 0},
        {"bare LF waits for a CR LF end", 64, {"a\nb"}, {}, true, 3},
        {"a lone CR LF releases nothing", 64, {"\r\n"}, {}, true, 2},
        {"empty lines dropped", 64, {"x\r\n\r\n\ny\r\n"}, {"x", "y"}, true, 0},
        {"past the limit: lines so far released, the rest kept", 8, {"abc\ndefg", "h"}, {"abc"}, true, 5},
        {"a line past the limit ends the connection", 8, {"abc\r\ndefghijkl"}, {"abc"}, false, 14},
        {"a released line past the limit", 4, {"abcdef\r\n"}, {}, false, 0},
    };
    for (const FramerCase& c : cases)
    {
        VarnNetLineFramer framer(c.limit);
        std::vector<std::string> lines;
        bool ok = true;
        for (const std::string& bytes : c.receives)
            ok = framer.Feed(bytes.data(), bytes.size(), &Collect, &lines);
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(ok, c.lastFeedOk) << c.name;
        EXPECT_EQ(framer.GetPendingBytes(), c.pendingAfter) << c.name;
    }
}

} // namespace
