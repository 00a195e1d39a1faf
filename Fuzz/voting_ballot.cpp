// libFuzzer target of ballots: the bytes are read as a posted ballot text; a ballot that reads is
// rebuilt through the ballot interface and posted by a connected client, and the text the client
// posts must read back as a ballot with as many choices: the same ballot (id, choices in order,
// every field) when all its texts are well-formed UTF-8 (the JSON writer replaces malformed
// sequences, as JSON must be UTF-8). With
// VOTING_BALLOT_FUZZ_SEEDS=<folder> set, seeds are first written there: ballots as a game posts them.

#include "FuzzSupport.h"
#include "network/NetworkStartUp.h"
#include "network/voting/VarnNetCore.h"

#include <cstdlib>
#include <string>

namespace
{

void WriteSeeds(const char* folder)
{
    const std::string seeds[] = {
        "{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":\"B\","
        "\"choices\":[{\"id\":\"1\",\"text\":\"Go left\"},{\"id\":\"2\",\"text\":\"Go right\"}]}",
        "{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":\"B\",\"choices\":[{},7,"
        "{\"id\":3}]}",
        "{\"message_type\":\"cp_gameclient_postchoices\",\"room_code\":\"R1\",\"ballotid\":\"\\u0000x\"}",
    };
    int index = 0;
    for (const std::string& seed : seeds)
        WriteSeedBytes(folder, index++, ".json", std::vector<uint8_t>(seed.begin(), seed.end()));
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool IsWellFormedUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<uint8_t>(text[i]);
        const size_t extra = lead < 0x80             ? 0
                             : (lead & 0xE0) == 0xC0 ? 1
                             : (lead & 0xF0) == 0xE0 ? 2
                             : (lead & 0xF8) == 0xF0 ? 3
                                                     : 4;
        if (extra == 4 || i + extra >= text.size())
            return false;
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

bool AllTextWellFormed(const CVarnNetBallot& ballot)
{
    if (!IsWellFormedUtf8(ballot.GetId()))
        return false;
    for (const auto& choice : ballot.GetChoices())
        for (const auto& [name, value] : choice->GetFields())
            if (!IsWellFormedUtf8(name) || !IsWellFormedUtf8(value))
                return false;
    return true;
}

bool SameBallot(const CVarnNetBallot& a, const CVarnNetBallot& b)
{
    if (a.GetId() != b.GetId() || a.GetChoices().size() != b.GetChoices().size())
        return false;
    for (size_t i = 0; i < a.GetChoices().size(); ++i)
        if (a.GetChoices()[i]->GetFields() != b.GetChoices()[i]->GetFields())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    if (const char* folder = std::getenv("VOTING_BALLOT_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::unique_ptr<CVarnNetBallot> read =
        CVarnNetCore::ParseBallotJSON(reinterpret_cast<const char*>(data), size);
    if (read == nullptr)
        return 0;
    CVarnNetBallot rebuilt(read->GetId());
    for (const auto& choice : read->GetChoices())
    {
        auto* copy = static_cast<CVarnNetBallotChoice*>(rebuilt.AddChoice());
        for (const auto& [name, value] : choice->GetFields())
            copy->SetField(name, value);
    }
    CVarnNetCore core(nullptr);
    core.Initialize();
    // Connected without a connection: no thread may change the state under the post.
    core.SetStateForTest(VARNNET_STATE_CONNECTED);
    if (!core.PostBallot(&rebuilt) || core.GetCurrentBallot() == nullptr)
        std::abort();
    const CVarnNetBallot& posted = *core.GetCurrentBallot();
    if (posted.GetChoices().size() != read->GetChoices().size())
        std::abort();
    if (AllTextWellFormed(*read) && !SameBallot(posted, *read))
        std::abort();
    core.Shutdown();
    return 0;
}
