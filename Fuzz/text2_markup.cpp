// libFuzzer target of the markup parser: the input is a markup text (random UTF-8 with style tags,
// image tags and escapes) parsed with a base style in the test font "F10" (an image "icon" and a
// second font "F10Field" exist). The parse ends; every span holds at least one element (an image
// span exactly one, a known image), no span holds more characters than the text has bytes, and the
// styles' fonts are the ones that exist. Then the bytes after the first six are laid out as a text
// object's text, the six choosing the wrapping width, alignment, lines per page, leading, language
// direction and "Text Leading Fix": the layout ends, the pages' lines and characters add up to the
// totals, the page starts rise from 0 to the total, and every reveal range stays inside its page.
// With TEXT2_MARKUP_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "language/Localization.h"
#include "properties/GlobalPrefs.h"
#include "properties/GlobalPrefsObject.h"
#include "properties/PropertySet.h"
#include "resources/ObjCacheMgr.h"
#include "text/MarkupParser.h"
#include "text/Text2Layout.h"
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

Handle<PropertySet> FuzzPrefs()
{
    static const Handle<PropertySet> sPrefs = [] {
        const ResourceAddress address(Symbol("text2_fuzz_prefs.prop"), ResourceAddress::eScheme_Locator);
        MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
        ObjCacheMgr::Get()->AddObject(address, type->New(), type);
        return Handle<PropertySet>(address);
    }();
    return sPrefs;
}

// The preferences the layout reads, a right-to-left language to switch to.
bool SetUpLayoutPrefs()
{
    if (FuzzPrefs().GetObject() == nullptr)
        return false;
    SetGlobalPrefsGetter(&FuzzPrefs);
    GlobalPrefsObjectBase::ReadAll();
    Localization::Language language;
    language.mName = "fuzz_rtl";
    language.mIndex = 61;
    language.mFlags = Flags(Localization::Language::eFlag_RightToLeft);
    Localization::RegisterLanguage(language);
    return true;
}

void CheckLayout(const uint8_t* settings, const String& text)
{
    PropertySet* prefs = FuzzPrefs().GetObject();
    prefs->SetKeyValue(Symbol("Game Language"), String((settings[3] & 1) != 0 ? "fuzz_rtl" : ""));
    prefs->SetKeyValue(Symbol("Text Leading Fix"), (settings[3] & 2) != 0);
    PropertySet::ProcessModifiedSets();

    Text2Layout layout;
    layout.SetFont(F10());
    layout.SetWidth(static_cast<float>(settings[0]) * 4.0f - 40.0f); // some without wrapping
    layout.SetAlignment(settings[1] % 5);
    layout.SetMaxLines(static_cast<int32_t>(settings[2] % 5) - 1);
    layout.SetLeading(static_cast<float>(settings[4]) / 64.0f);
    layout.SetGlyphScale((settings[3] & 4) != 0 ? static_cast<float>(settings[5]) / 32.0f : 1.0f);
    layout.SetText(text);

    const int32_t pages = layout.GetNumPages();
    int32_t lines = 0;
    int32_t characters = 0;
    for (int32_t p = 0; p < pages; ++p)
    {
        const Text2Page* page = layout.GetPage(p);
        RequireMarkup(page != nullptr && !page->mLines.empty());
        int32_t pageCharacters = 0;
        for (const Text2Line& line : page->mLines)
        {
            int32_t lineCharacters = 0;
            for (const Ptr<IInlineBox>& box : line.mBoxes)
                lineCharacters += box->GetCharCount();
            RequireMarkup(lineCharacters == line.mCharCount);
            pageCharacters += line.mCharCount;
        }
        RequireMarkup(pageCharacters == page->mCharCount);
        lines += static_cast<int32_t>(page->mLines.size());
        characters += page->mCharCount;
    }
    RequireMarkup(lines == layout.GetNumLines());
    RequireMarkup(characters == layout.mTotalChars);
    RequireMarkup(layout.GetPage(pages) == nullptr && layout.GetPage(-1) == nullptr);

    const int32_t starts = layout.mPageStarts.GetSize();
    RequireMarkup(starts == (pages > 0 ? pages + 1 : 0));
    for (int32_t i = 0; i < starts; ++i)
        RequireMarkup(i == 0 ? layout.mPageStarts[0] == 0 : layout.mPageStarts[i] >= layout.mPageStarts[i - 1]);
    RequireMarkup(starts == 0 || layout.mPageStarts[starts - 1] == layout.mTotalChars);

    const float fractions[] = {0.0f, static_cast<float>(settings[5]) / 200.0f, 0.5f, 1.0f, -0.5f, 2.0f};
    for (int32_t p = -1; p <= pages; ++p)
        for (const float fraction : fractions)
        {
            int32_t first = -1;
            int32_t last = -1;
            layout.GetRevealRange(p, fraction, static_cast<float>(settings[4] % 8) / 2.0f, first, last);
            if (p < 0 || p >= pages)
                RequireMarkup(first == 0 && last == 0);
            else
                RequireMarkup(first == layout.mPageStarts[p] && last >= first && last <= layout.mPageStarts[p + 1]);
        }
    for (const float fraction : fractions)
    {
        const int32_t page = layout.GetPageAtFraction(fraction);
        RequireMarkup(pages == 0 ? page == -2 : page >= 0 && page < pages);
        const float start = layout.GetPageStartFraction(page);
        RequireMarkup(start >= 0.0f && start <= 1.0f);
    }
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
        // Layout settings first: width 100, left, two lines a page, leading 1, no scale.
        std::string("\x23\x00\x03\x00\x40\x20") + "Hello world\nabcdef ab cd\n\na\nb",
        std::string("\x12\x01\x02\x03\x80\x10") + "ab cd\nef <icon:3> ^glyphScale:0^gh",
        std::string("\x00\x02\x00\x06\x40\x00") + "\xE3\x81\x82\xE3\x80\x82^kerning:nan^x",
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
    RequireFuzzSetUp(SetUpLayoutPrefs(), "layout preferences");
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
    if (size >= 6)
        CheckLayout(data, String(reinterpret_cast<const char*>(data) + 6, size - 6));
    return 0;
}
