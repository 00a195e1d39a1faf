// libFuzzer target of SyncFs manifests: the input's first byte gives a count of cuts (0 to 7) and
// the next two bytes per cut their offsets; the rest is the manifest's bytes. The manifest read from
// a stream (1024-byte pieces) and read in the pieces the cuts make must agree: the same validity,
// the same entries, the same "fsk". The parser's path is empty whenever the manifest is valid, and
// a manifest with a path left open is never valid. With SYNCFS_MANIFEST_FUZZ_SEEDS=<folder> set,
// seeds are first written there: manifests as the tests' fake web services serve them.

#include "FuzzSupport.h"
#include "network/NetworkStartUp.h"
#include "network/syncfs/SyncFsManifest.h"
#include "streams/MemoryStreams.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void WriteSeeds(const char* folder)
{
    const std::string entry = "{\"name\":\"a.txt\",\"url\":\"http://127.0.0.1:1/c\",\"md5\":"
                              "\"0123456789abcdef0123456789abcdef\",\"content-length\":12}";
    const std::string manifests[] = {
        "",
        "{\"fsk\":\"k\",\"objects\":[" + entry + "," + entry + "]}",
        "{/* c */\"objects\":[1,\"a\",{},{\"content-length\":2147483648}]}",
        "[{\"objects\":[" + entry + "]}] trailing",
        "{\"objects\":[{\"name\":\"..\",\"md5\":\"x\"," + std::string(1100, ' ') + "\"url\":\"u\"}",
    };
    int index = 0;
    for (const std::string& manifest : manifests)
    {
        std::vector<uint8_t> bytes = {1, 0, 5};
        bytes.insert(bytes.end(), manifest.begin(), manifest.end());
        WriteSeedBytes(folder, index++, ".bin", bytes);
    }
}

bool SameEntries(const SyncFs::Manifest& a, const SyncFs::Manifest& b)
{
    if (a.mFiles.size() != b.mFiles.size() || a.mFsk != b.mFsk || a.mTotalSize != b.mTotalSize)
        return false;
    auto other = b.mFiles.begin();
    for (const SyncFs::FileInfo* entry : a.mFiles)
    {
        const SyncFs::FileInfo* theirs = *other++;
        if (entry->mName != theirs->mName || entry->mMd5 != theirs->mMd5 || entry->mUrl != theirs->mUrl ||
            entry->mContentLength != theirs->mContentLength)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    if (const char* folder = std::getenv("SYNCFS_MANIFEST_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t cutCount = std::min<size_t>(data[0] & 7, (size - 1) / 2);
    const size_t headerSize = 1 + 2 * cutCount;
    std::string bytes(reinterpret_cast<const char*>(data + headerSize), size - headerSize);
    std::vector<size_t> cuts;
    for (size_t i = 0; i < cutCount; ++i)
        cuts.push_back((data[1 + 2 * i] | (data[2 + 2 * i] << 8)) % (bytes.size() + 1));
    std::sort(cuts.begin(), cuts.end());

    SyncFs::Manifest streamed;
    Ptr<DataStream> stream = CreateNamedBufferStream(Symbol("fuzzed manifest"), bytes.data(), bytes.size());
    const bool valid = streamed.ParseStream(stream);

    SyncFs::Manifest pieces;
    SyncFs::ManifestParser parser(&pieces);
    const bool parsed = parser.ParsePieces(bytes.data(), bytes.size(), cuts.data(), cuts.size());
    const bool piecesValid = parsed && pieces.HasAcceptableEntries();
    if (valid != piecesValid)
        std::abort();
    if (parsed && parser.mStack.GetSize() != 0)
        std::abort(); // a path left open never parses
    if (parser.mStack.GetSize() != 0 && piecesValid)
        std::abort();
    if (valid && !SameEntries(streamed, pieces))
        std::abort();
    return 0;
}
