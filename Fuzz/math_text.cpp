// libFuzzer target of the math value types' text forms: every input is read as a Vector3, a
// Quaternion and a Transform through their descriptions' from-text operations, which always take
// the text; what is written back from the read value must read back to the same text.
// With MATH_TEXT_FUZZ_SEEDS=<folder> set, seeds are first written there with the engine's writers.

#include "FuzzSupport.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

#include <cstdint>
#include <cstdlib>

namespace
{
template <class T>
String WriteText(T& value)
{
    String text;
    PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_ToString, nullptr, &text);
    return text;
}

template <class T>
void ReadText(T& value, const String& text)
{
    String copy = text;
    if (PerformMetaOperation(&value, GetMetaClassDescription<T>(), nullptr, eMetaOpId_FromString, nullptr, &copy) !=
        eMetaOp_Succeed)
        std::abort(); // reading always takes the text
}

// Reading what was written must give a value that writes the same text again.
template <class T>
void CheckRoundTrip(const String& input)
{
    T value;
    ReadText(value, input);
    const String written = WriteText(value);
    T again;
    ReadText(again, written);
    if (WriteText(again) != written)
        std::abort();
}

void WriteSeeds(const char* folder)
{
    Vector3 v(1.25f, -2.5f, 1234.125f);
    Quaternion q(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    Transform t(q, v);
    const String seeds[] = {WriteText(v),  WriteText(q),   WriteText(t),
                            String("1,2"), String("1,2,"), String("0.5"),
                            String(""),    String("|"),    String("1e39,-1e39,nan|inf")};
    int index = 0;
    for (const String& seed : seeds)
        WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(seed.c_str(), seed.c_str() + seed.length()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToStreams);
    if (const char* folder = std::getenv("MATH_TEXT_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String text(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip<Vector3>(text);
    CheckRoundTrip<Quaternion>(text);
    CheckRoundTrip<Transform>(text);
    return 0;
}
