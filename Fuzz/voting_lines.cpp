// libFuzzer target of the voting service's lines: the first byte picks the client's state (2 to 5),
// the rest is cut at its line ends and every line is handled as a received message. Nothing may
// escape the handler, and both summaries must stay JSON objects that parse back. With
// VOTING_LINES_FUZZ_SEEDS=<folder> set, seeds are first written there: messages of every kind
// the client understands, as a service sends them.

#include "FuzzSupport.h"
#include "network/NetworkStartUp.h"
#include "network/voting/VarnNetCore.h"

#include <json/json.h>

#include <cstdlib>
#include <string>

namespace
{

void WriteSeeds(const char* folder)
{
    const std::string seeds[] = {
        "\x02{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"a\",\"name\":\"A\"}\r\n"
        "{\"message_type\":\"cp_webclient_feedback\",\"room_code\":\"R1\",\"uuid\":\"a\",\"thumbsup\":\"1\"}\r\n",
        "\x04{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"a\"}\r\n"
        "{\"message_type\":\"cp_webclient_vote\",\"room_code\":\"R1\",\"uuid\":\"a\",\"id\":\"1\"}\r\n"
        "{\"message_type\":\"cp_server_vote_totals\",\"room_code\":\"R1\",\"ballotid\":\"B\","
        "\"choices\":[{\"id\":\"1\",\"count\":\"3\"}]}\r\n",
        "\x03{\"message_type\":\"cp_server_feedback_totals\",\"room_code\":\"R1\",\"thumbsup\":\"2\"}\r\n"
        "{\"message_type\":\"cp_server_webclient_count\",\"room_code\":\"R1\",\"count\":\"7\"}\r\n"
        "{\"message_type\":\"cp_request_varnnet_state\"}\r\n",
        "\x05{\"message_type\":\"cp_webclient_disconnect\",\"room_code\":\"R1\",\"uuid\":\"a\"}\r\n[1]\r\n{\"x\":{}}"
        "\r\n",
    };
    int index = 0;
    for (const std::string& seed : seeds)
        WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(seed.begin(), seed.end()));
}

bool ParsesAsObject(const String& text)
{
    Json::Reader reader;
    Json::Value root;
    return reader.parse(text.c_str(), text.c_str() + text.length(), root, false) && root.isObject();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    if (const char* folder = std::getenv("VOTING_LINES_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CVarnNetCore core(nullptr);
    core.Initialize();
    core.Connect("127.0.0.1", 1, "R1");
    core.SetStateForTest(VARNNET_STATE_CONNECTED);
    core.PostBallotJSON("{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":\"B\","
                        "\"choices\":[{\"id\":\"1\"},{}]}");
    core.SetStateForTest(VARNNET_STATE_CONNECTED + data[0] % 4);
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    size_t start = 0;
    while (start < length)
    {
        size_t stop = start;
        while (stop < length && text[stop] != '\r' && text[stop] != '\n')
            ++stop;
        if (stop > start)
            core.HandleLine(text + start, stop - start);
        start = stop + 1;
    }
    if (!ParsesAsObject(core.GetWebClientListJSON()))
        std::abort();
    const String results = core.GetVotingResultsJSON();
    if (results.length() != 0 && !ParsesAsObject(results))
        std::abort();
    core.Shutdown();
    return 0;
}
