// libFuzzer target of the markup parser: the input is a markup text (random UTF-8 with style tags,
// image tags and escapes) parsed with a base style in the test font "F10" (an image "icon" and a
// second font "F10Field" exist). The parse ends; every span holds at least one element (an image
// span exactly one, a known image), no span holds more characters than the text has bytes, and the
// styles' fonts are the ones that exist. With TEXT2_MARKUP_FUZZ_SEEDS=<folder> set, seeds are first
// written there.

#include "FuzzSupport.h"
#include "text/MarkupParser.h"
#include "text/TextStartUp.h"
#include "text/TextTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
void RequireMarkup(bool holds)
{
    if (!holds)
        std::abort();
}

void WriteMarkupSeeds(const char* folder)
{
    const std::string seeds[] = {
        "^color:red^Hi^color:^!",
        "x^color red^y",
        "a\\^b\\\\c\\<d\\",
        "<icon:2.5> and <icon> <missing:1>",
        "^font:F10Field^caf\xC3\xA9 ^kerning: 2^\xE2\x82\xAC^^ ^shadowHeight:1^^shadowColor:#ff8000^x",
        "^glyphScale:0^^imageScale:nan^<icon>^skew:1e30^z\n\tline",
        "\xF0\x9F\x98\x80^",
    };
    int index = 0;
    for (const std::string& seed : seeds)
        WriteSeedBytes(folder, index++, ".txt", std::vector<uint8_t>(seed.begin(), seed.end()));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToText);
    RequireFuzzSetUp(!F10().IsNull() && !F10Field().IsNull() && !Icon().IsNull(), "markup fonts and images");
    if (const char* folder = std::getenv("TEXT2_MARKUP_FUZZ_SEEDS"))
        WriteMarkupSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String text(reinterpret_cast<const char*>(data), size);
    const TextStyle base = F10Style();
    ElementSpanList spans;
    ParseMarkup(text, base, spans);
    size_t characters = 0;
    for (const Ptr<IElementSpan>& span : spans)
    {
        RequireMarkup(span->GetCount() > 0);
        if (const auto* image = dynamic_cast<const ImageElementSpan*>(span.Get()))
            RequireMarkup(image->mElements.size() == 1 && image->mElements[0].mhTexture.GetObject() != nullptr);
        else
            characters += static_cast<size_t>(span->GetCount());
        const Font* font = span->GetStyle().mhFont.GetObject();
        RequireMarkup(font == F10().GetObject() || font == F10Field().GetObject());
    }
    RequireMarkup(characters <= size);
    return 0;
}
