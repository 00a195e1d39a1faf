// libFuzzer target of the legacy text layout: settings from the first bytes (alignment and wrap
// flags, the wrap width, line limit, kerning and reveal as raw float bits, so NaN and infinities
// come too; the font's unicode switch and the render-empty switch), the rest is the text (empty,
// long space runs and bad UTF-8 among the inputs), in a block of exactly its size. The page table,
// the line list, the measures and the reveal of every page run over it: the page table starts at 0
// and rises to the character count, the line list holds as many lines as it counts, and every
// page's visible count lies between 0 and the page's length (UBSan catches a NaN cast to an
// integer).

#include "FuzzSupport.h"
#include "core/text/String.h"
#include "support/F10Font.h"
#include "text/LegacyTextLayout.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace
{
void RequireLayout(bool holds)
{
    if (!holds)
        std::abort();
}

float FloatAt(const uint8_t* data)
{
    float value = 0.0f;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

constexpr size_t kSettingsSize = 19;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<Font> sFont = MakeF10Font();
    if (size < kSettingsSize)
        return 0;
    LegacyTextLayout layout;
    layout.mFlags = (static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8) & 0x3FFu;
    layout.mWrapWidth = FloatAt(data + 2);
    layout.mMaxLines = data[6] % 5;
    layout.mKerning = FloatAt(data + 7);
    layout.mPercentToDisplay = FloatAt(data + 11);
    layout.mPlaybackSpeed = FloatAt(data + 15);
    sFont->mbUnicode = (data[6] & 0x80) == 0;
    SetRenderEmptyCharacters((data[6] & 0x40) != 0);

    const size_t length = size - kSettingsSize;
    std::unique_ptr<char[]> block(new char[length == 0 ? 1 : length]);
    if (length != 0)
        std::memcpy(block.get(), data + kSettingsSize, length);
    const std::string_view text(block.get(), length);
    const Font& font = *sFont;

    const int32_t count = layout.GetCharCount(font, text);
    RequireLayout(count >= 0 && static_cast<size_t>(count) <= length);
    layout.BuildPageTable(font, text);
    const std::vector<int32_t>& table = layout.mPageStarts;
    RequireLayout(table.size() >= 2 && table.front() == 0 && table.back() == count);
    for (size_t i = 1; i < table.size(); ++i)
        RequireLayout(table[i] >= table[i - 1] && table[i] <= count);

    std::vector<String> lines;
    const int32_t lineCount = layout.LayoutLines(font, text, &lines);
    RequireLayout(lineCount >= 1 && static_cast<size_t>(lineCount) == lines.size());
    RequireLayout(layout.LayoutLines(font, text, nullptr) == lineCount);
    size_t bytes = 0;
    for (const String& line : lines)
        bytes += line.size();
    RequireLayout(bytes <= length);

    layout.MeasureBlockOffset(font, text);
    layout.GetFirstLineY(font, text);
    layout.MeasureLineWidth(font, text, 0);
    layout.MeasureWordWidth(font, text, length / 2);
    RequireLayout(layout.GetPageAtControllerTime(font, text) == 0);
    const float reveal = layout.GetRevealFraction();
    RequireLayout(reveal >= 0.0f && reveal <= 1.0f);

    const int32_t pages = layout.GetNumPages(font, text);
    for (int32_t page = 0; page < pages; ++page)
    {
        layout.mCurPage = page;
        const int32_t pageLength = table[page + 1] - table[page];
        layout.mGlyphPages.assign(static_cast<size_t>(pageLength), page % 2);
        for (int32_t texturePage = 0; texturePage < 2; ++texturePage)
        {
            const int32_t visible = layout.GetVisibleGlyphCount(font, text, texturePage);
            RequireLayout(visible >= 0 && visible <= pageLength);
        }
    }
    // A page the table does not have shows nothing.
    layout.mCurPage = pages;
    RequireLayout(layout.GetVisibleGlyphCount(font, text, 0) == 0);
    return 0;
}
