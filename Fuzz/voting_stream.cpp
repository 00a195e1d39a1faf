// libFuzzer target of the voting client's line framing, the code its receive thread runs on every
// recv(): the first byte picks the line limit, then each chunk is one byte giving its length (1 to
// 64) followed by that many received bytes. Every line released holds no CR or LF and is no longer
// than the limit, and while the connection stays up the bytes held back never exceed the limit
// (memory stays bounded whatever the service sends). With VOTING_STREAM_FUZZ_SEEDS=<folder> set,
// seeds are first written there: service lines cut as a socket might cut them.

#include "FuzzSupport.h"
#include "network/voting/VarnNetLineFramer.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct Check
{
    size_t limit;
};

void CheckLine(void* context, const char* line, size_t length)
{
    const size_t limit = static_cast<Check*>(context)->limit;
    if (length == 0 || length > limit)
        std::abort();
    for (size_t i = 0; i < length; ++i)
        if (line[i] == '\r' || line[i] == '\n')
            std::abort();
}

// A seed: the limit byte, then the text cut into chunks of the given length.
std::vector<uint8_t> Seed(uint8_t limitByte, const std::string& text, size_t chunk)
{
    std::vector<uint8_t> bytes = {limitByte};
    for (size_t at = 0; at < text.size(); at += chunk)
    {
        const size_t n = std::min(chunk, text.size() - at);
        bytes.push_back(static_cast<uint8_t>(n - 1));
        bytes.insert(bytes.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                     text.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    return bytes;
}

void WriteSeeds(const char* folder)
{
    const std::string lines =
        "{\"message_type\":\"cp_webclient_connect_room\",\"room_code\":\"R1\",\"uuid\":\"a\"}\r\n"
        "{\"message_type\":\"cp_server_webclient_count\",\"room_code\":\"R1\",\"count\":\"7\"}\r\n";
    const std::vector<uint8_t> seeds[] = {
        Seed(255, lines, 64),
        Seed(255, lines, 7),
        Seed(8, "abc\ndefgh\r\nijklmnopqrstu\r\n", 5),
        Seed(2, "\r\n\r\n\n\nab\r\n", 3),
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("VOTING_STREAM_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    Check check{1 + static_cast<size_t>(data[0]) * 4};
    VarnNetLineFramer framer(check.limit);
    size_t at = 1;
    while (at < size)
    {
        const size_t wanted = 1 + data[at] % 64;
        ++at;
        const size_t n = std::min(wanted, size - at);
        if (n == 0)
            break;
        if (!framer.Feed(reinterpret_cast<const char*>(data + at), n, &CheckLine, &check))
            break;
        if (framer.GetPendingBytes() > check.limit)
            std::abort();
        at += n;
    }
    return 0;
}
