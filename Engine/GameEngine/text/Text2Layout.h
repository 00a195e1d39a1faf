#pragma once

// The layout of a markup text object: the settings its keys feed in, the text it shows (a plain
// string, or the localised line of a dialog's text node), and the result of laying that text out
// as markup: inline boxes wrapped into lines, lines grouped into pages, and the running character
// counts that drive the gradual reveal of each page. Right-to-left languages are laid out
// reversed so that wrapping fills a paragraph from its end, and every finished line is turned
// back into reading order. The layout is rebuilt lazily: every query rebuilds it first when a
// setting changed. Main thread only.

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "render/Font.h"
#include "resources/Handle.h"
#include "text/InlineBox.h"

#include <cstdint>
#include <vector>

class Dlg;

struct Text2Line
{
    float mWidth = 0.0f;                 // the boxes' widths, less a trimmed trailing space
    float mHeight = 0.0f;                // top to bottom, times the leading without "Text Leading Fix"
    float mDepth = 0.0f;                 // how far the lowest box reaches below the line's zero level
    float mLineDescent = 0.0f;           // the shared baseline's height above the zero level
    std::vector<Ptr<IInlineBox>> mBoxes; // shared by copies of the line
    int32_t mCharCount = 0;
};

struct Text2Page
{
    float mHeight = 0.0f;
    std::vector<Text2Line> mLines;
    int32_t mCharCount = 0;
};

// What SwapInText replaced, for the query that follows to put back.
struct TextSwapState
{
    Handle<Dlg> mhDialog;
    String mText;
};

class Text2Layout
{
public:
    enum Alignment : int32_t
    {
        eAlign_Left = 0,
        eAlign_Centre = 1,
        eAlign_Right = 2,
        eAlign_None = 3,
    };

    // --- Settings: each clears the layout when the value changes ---------------------------------
    void SetLeading(float leading);
    void SetWidth(float width);
    void SetMaxLines(int32_t maxLines);
    void SetAlignment(int32_t alignment);
    void SetKerning(float kerning);
    void SetSkew(float skew);
    void SetColor(const Color& color);
    void SetImageColor(const Color& color);
    void SetShadowColor(const Color& color);
    void SetShadowHeight(float height);
    void SetGlyphScale(float scale);
    void SetImageScale(float scale);
    void SetText(const String& text);
    void SetRightToLeft(bool rightToLeft);
    // These three answer whether the value differed; the dialog and node also mark the dialog
    // line to be resolved again.
    bool SetFont(const Handle<Font>& font);
    bool SetDialog(const Handle<Dlg>& dialog);
    bool SetDialogNodeName(const String& name);
    void Invalidate() { mbValid = false; }

    // --- Layout and queries (each rebuilds first) -------------------------------------------------
    void Rebuild();
    // The text to lay out: the dialog line when there is one, else the plain text. It resolves the
    // dialog line when the source changed and follows the game language's direction.
    String GetDisplayText();
    String GetSourceText() { return GetDisplayText(); }

    int32_t GetNumPages();
    // Null for an index outside the pages.
    const Text2Page* GetPage(int32_t index);
    int32_t GetNumLines();
    // One string per line of every page, in order, appended.
    void GetLines(DCArray<String>& out);
    // The same queries of another text, the layout's own text and dialog restored after.
    int32_t GetNumLines(const String& text);
    void GetLines(const String& text, DCArray<String>& out);
    TextSwapState SwapInText(const String& text);

    // The first and last revealed character of the page at the controller's fraction of the whole
    // text; 0 and 0 for a page that does not exist.
    void GetRevealRange(int32_t page, float fraction, float speed, int32_t& outFirst, int32_t& outLast);
    // The page shown at a fraction of the whole text; -2 with no pages.
    int32_t GetPageAtFraction(float fraction);
    float GetPageStartFraction(int32_t page);

    // --- State (read by the text object and the geometry) ----------------------------------------
    float mLeading = 1.0f;
    float mWidth = 0.0f;   // wrapping width; 0 or less: no wrapping
    int32_t mMaxLines = 0; // lines per page; 0 or less: one page
    int32_t mAlignment = eAlign_None;
    Handle<Font> mhFont;
    float mKerning = 1.0f;
    float mSkew = 0.0f;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mImageColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mShadowHeight = 0.0f;
    float mGlyphScale = 1.0f;
    float mImageScale = 1.0f;
    String mText;
    bool mbValid = false;
    std::vector<Text2Page> mPages;
    DCArray<int> mPageStarts; // 0, then the running count after each page; empty without pages
    int32_t mTotalChars = 0;
    Handle<Dlg> mhDialog;
    String mDialogNodeName;
    String mDialogText;
    bool mbDialogTextStale = false;
    bool mbRightToLeft = false;

private:
    void RestoreSwappedText(const TextSwapState& state);
    // The dialog node's line into mDialogText; false while the dialog is not loaded.
    bool ResolveDialogText();
};
