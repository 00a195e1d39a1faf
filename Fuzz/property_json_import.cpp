// libFuzzer target of the JSON import into property sets: every input is imported into a fresh set
// (nesting is capped by the JSON parser); the result is walked. With PROPERTY_JSON_FUZZ_SEEDS=<folder>
// set, seeds are first written there: documents of every value kind, arrays of arrays, deep nesting.

#include "FuzzSupport.h"
#include "containers/Set.h"
#include "core/text/String.h"
#include "properties/PropertiesStartUp.h"
#include "properties/PropertySet.h"
#include "streams/MemoryStreams.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
void WriteSeeds(const char* folder)
{
    const std::string documents[] = {
        "{\"a\": [1, 2.5, null], \"\": true, \"s\": \"text\"}",
        "[\"zero\", [7, [8]], {\"k\": false}]",
        "{\"nested\": {\"deeper\": {\"deepest\": -2147483648}}} // comment",
        "{\"big\": 2147483647, \"float\": 1e308, \"neg\": -0.0}",
        std::string(600, '[') + std::string(600, ']'),
    };
    int seed = 0;
    for (const std::string& document : documents)
        WriteSeedBytes(folder, seed++, ".json", std::vector<uint8_t>(document.begin(), document.end()));
}

void Walk(PropertySet& set, int depth)
{
    if (depth > 1000)
        std::abort(); // the parser's nesting limit must have stopped this
    Set<Symbol> keys;
    set.GetKeys(keys, true);
    for (Symbol key : keys)
        if (PropertySet* nested = set.GetKeyValuePropertySet(key, false))
            Walk(*nested, depth + 1);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToProperties);
    if (const char* folder = std::getenv("PROPERTY_JSON_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Ptr<DataStream> source = CreateBufferStream(ResourceAddress(Symbol("input.json"), ResourceAddress::eScheme_Memory),
                                                const_cast<uint8_t*>(data), size);
    PropertySet set;
    (void)set.ImportJSON(source);
    Walk(set, 0);
    return 0;
}
