// Dispatching 10,000 lines of a voting service (joins, feedback, votes, counts and totals of one
// room) through the voting client's handler, beside parsing the same lines with jsoncpp alone:
// the parse is the floor of any handler that reads the messages as JSON.

#include "BenchScale.h"
#include "network/voting/VarnNetCore.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <string>
#include <vector>

namespace
{

constexpr size_t kLines = 10000;
constexpr size_t kWebClients = 200;

std::vector<std::string> MakeLines()
{
    std::vector<std::string> lines;
    const size_t count = BenchSize(kLines);
    const std::string room = "\"room_code\":\"R1\"";
    for (size_t i = 0; lines.size() < count; ++i)
    {
        const std::string uuid = "\"uuid\":\"web-client-" + std::to_string(i % kWebClients) + "\"";
        if (i < kWebClients)
            lines.push_back("{\"message_type\":\"cp_webclient_connect_room\"," + room + "," + uuid +
                            ",\"name\":\"Player " + std::to_string(i) + "\",\"avatar\":\"" + std::to_string(i % 7) +
                            "\"}");
        else if (i % 4 == 0)
            lines.push_back("{\"message_type\":\"cp_webclient_feedback\"," + room + "," + uuid +
                            ",\"thumbsup\":\"1\"}");
        else if (i % 4 == 1)
            lines.push_back("{\"message_type\":\"cp_webclient_vote\"," + room + "," + uuid + ",\"id\":\"" +
                            std::to_string(i % 3 + 1) + "\"}");
        else if (i % 4 == 2)
            lines.push_back("{\"message_type\":\"cp_server_webclient_count\"," + room + ",\"count\":\"" +
                            std::to_string(i % kWebClients) + "\"}");
        else
            lines.push_back(
                "{\"message_type\":\"cp_server_vote_totals\"," + room +
                ",\"ballotid\":\"B\",\"choices\":[{\"id\":\"1\",\"count\":\"4\"},{\"id\":\"2\",\"count\":\"9\"}]}");
    }
    return lines;
}

const std::vector<std::string>& Lines()
{
    static const std::vector<std::string> lines = MakeLines();
    return lines;
}

void BM_VotingLines10k_Engine(benchmark::State& state)
{
    const std::vector<std::string>& lines = Lines();
    for (auto _ : state)
    {
        // A fresh client each pass (its 200 web clients made and destroyed within the pass).
        CVarnNetCore core(nullptr);
        core.Initialize();
        core.Connect("127.0.0.1", 1, "R1");
        core.SetStateForTest(VARNNET_STATE_CONNECTED);
        core.PostBallotJSON("{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":\"B\"}");
        for (const std::string& line : lines)
            core.HandleLine(line.data(), line.size());
        benchmark::DoNotOptimize(core.GetWebClientCount());
        core.Shutdown();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_VotingLines10k_Engine)->Unit(benchmark::kMillisecond);

void BM_VotingLines10k_JsoncppParse(benchmark::State& state)
{
    const std::vector<std::string>& lines = Lines();
    Json::Reader reader;
    for (auto _ : state)
    {
        for (const std::string& line : lines)
        {
            Json::Value root;
            reader.parse(line.data(), line.data() + line.size(), root, false);
            benchmark::DoNotOptimize(root.size());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_VotingLines10k_JsoncppParse)->Unit(benchmark::kMillisecond);

} // namespace
