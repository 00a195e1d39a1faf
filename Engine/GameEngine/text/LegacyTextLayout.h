#pragma once

// The legacy text object's own small layout engine: it walks a text character by character with a
// bitmap font's glyph metrics, breaks lines where a word would pass the wrap width, groups lines
// into pages of at most a given number of lines and reveals the characters of the current page as
// a playback controller advances. Several walks share the character stepping, the break test and
// the word measure, and each keeps its own break rule: the measures, the page table and the line
// list for scripts do not always agree at edge widths, and a tab counts as two spaces only in the
// line list. Lengths are in the font's glyph units.
//
// The word measure remembers what it learnt over a run of spaces, so that a walk over a long run
// stays linear while giving the same sums, added in the same order, as a fresh measure from every
// position.
//
// Main thread only, like the text object that owns it.

#include "render/Font.h"

#include <cstdint>
#include <string_view>
#include <vector>

class PlaybackController;
class String;

// Bits of the legacy text object's layout flags.
namespace LegacyTextFlags
{
inline constexpr uint32_t kLeft = 0x1;
inline constexpr uint32_t kCentred = 0x2;
inline constexpr uint32_t kRight = 0x4;
inline constexpr uint32_t kTop = 0x8;
inline constexpr uint32_t kMiddle = 0x10;
inline constexpr uint32_t kBottom = 0x20;
inline constexpr uint32_t kShadow = 0x40;
inline constexpr uint32_t kBackground = 0x80;
inline constexpr uint32_t kWrap = 0x100;
inline constexpr uint32_t kConfine = 0x200;
inline constexpr uint32_t kHorizontal = kLeft | kCentred | kRight;
inline constexpr uint32_t kVertical = kTop | kMiddle | kBottom;
} // namespace LegacyTextFlags

// Engine-wide settings of the text objects. The refresh frame starts at -1; a script request sets it
// to the current frame and every text object that built its geometry before it builds again once.
// With the render-empty switch on, glyphs of no width are measured and drawn like the others.
int32_t GetTextRefreshFrame();
void SetTextRefreshFrame(int32_t frame);
bool GetRenderEmptyCharacters();
void SetRenderEmptyCharacters(bool on);

// Decodes one UTF-8 sequence with every check: a bad lead (error 2), a bad continuation (3), a cut
// off sequence (1), an overlong form (4), a value past 0x10FFFF or a surrogate (5). On an error the
// position moves by exactly one byte and the character is 0; error 0 on success. Nothing at the end
// answers 0 with error 1 and does not move.
uint32_t UTF8DecodeChecked(const char*& p, const char* end, int32_t* pError = nullptr);

// Whether a line may break between a and the following b: always before whitespace, never between
// two characters up to 255 (Latin text breaks only before whitespace), never before a character
// that may not start a line or after one that may not end a line.
bool LegacyCanBreakBetween(uint32_t a, uint32_t b);
bool IsLegacyTextWhitespace(uint32_t c);
bool IsLegacyTextNewline(uint32_t c);

class LegacyTextLayout
{
public:
    // ---- settings (the text object's key callbacks write them) ----------------------------------
    uint32_t mFlags = 0;
    float mKerning = 1.0f;
    float mLeading = 1.0f;
    float mWrapWidth = 0.0f; // read only while kWrap is set
    int32_t mMaxLines = 2;   // 0: no limit
    float mPercentToDisplay = 1.0f;
    float mPlaybackSpeed = 0.0f;
    PlaybackController* mpController = nullptr; // not held here: the owner counts its reference

    // ---- state ----------------------------------------------------------------------------------
    bool mbLayoutDirty = false;
    int32_t mCurPage = 0;
    // Character index of each page start, then the character count.
    std::vector<int32_t> mPageStarts;
    // Per character of the current page: the texture page of its quad, -1 when it has none.
    std::vector<int32_t> mGlyphPages;
    // Characters the word measure has stepped (a fresh measure from every space of a run would step
    // the whole run each time); read by tests and benchmarks.
    mutable uint64_t mWordMeasureSteps = 0;

    // ---- measures (the font must be loaded; every one reads only the text it is given) ------------
    int32_t GetCharCount(const Font& font, std::string_view text) const;
    float GetAdvance(const Font& font, uint32_t c) const;
    float GetLineStep(const Font& font) const { return font.mHeight * mLeading; }
    float GetWrapWidth(const Font& font) const;
    bool IsWrapping() const { return (mFlags & LegacyTextFlags::kWrap) != 0; }
    // The width up to the next break opportunity after the first non-space character from `pos`
    // (a byte offset into the text).
    float MeasureWordWidth(const Font& font, std::string_view text, size_t pos) const;
    // The width of the line that starts at `pos`.
    float MeasureLineWidth(const Font& font, std::string_view text, size_t pos) const;
    float GetLineStartX(const Font& font, std::string_view text, size_t pos) const;
    // (breaks - 1) times the font's height: minus one line height for one line or an empty text, 0
    // for two lines, one line height for three.
    float MeasureBlockOffset(const Font& font, std::string_view text) const;
    float GetFirstLineY(const Font& font, std::string_view text) const;

    // ---- pages, lines, reveal -------------------------------------------------------------------
    void BuildPageTable(const Font& font, std::string_view text);
    // The line count; with an output array, the lines (each keeping the newline that ended it).
    int32_t LayoutLines(const Font& font, std::string_view text, std::vector<String>* pLines) const;
    float GetRevealFraction() const;
    int32_t GetPageAtControllerTime(const Font& font, std::string_view text);
    // Revealed glyphs of the current page that lie on the texture page. An empty text or page
    // shows none.
    int32_t GetVisibleGlyphCount(const Font& font, std::string_view text, int32_t texturePage) const;
    // Moves the controller's root to the end of the current page (an empty text: to the end of the
    // controller); false without a controller.
    bool AdvancePage(const Font& font, std::string_view text);
    int32_t GetNumPages(const Font& font, std::string_view text);
};
