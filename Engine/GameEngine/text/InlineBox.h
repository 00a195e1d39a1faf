#pragma once

// The units the markup layout places on lines: a run of characters in one style, an inline image, or
// a forced line break. Boxes are measured once when made and never split; a text box only trims its
// trailing spaces. The line descent given to GetTop, GetBottom and Emit is the layout's choice from
// the line's non-negative descents: the line's reference line lies that far below the baseline, y is
// its height and grows upward, x is the pen at the box's left end.

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "render/QXTexture.h"
#include "resources/Handle.h"
#include "text/TextCounted.h"
#include "text/TextStyle.h"

#include <cstdint>
#include <vector>

class TextElement;
class TextQuadBatchPair;

class IInlineBox : public TextCounted
{
public:
    virtual float TrimTrailingSpace() = 0; // width removed
    virtual float GetDescent() const = 0;  // below the baseline; negative: not on the baseline
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    virtual float GetTop(float lineDescent) const = 0;
    virtual float GetBottom(float lineDescent) const = 0;
    virtual void Emit(float x, float y, float lineDescent, int32_t firstIndex, TextQuadBatchPair& batches) const = 0;
    virtual int32_t GetCharCount() const = 0;
    virtual String GetText() const = 0;
    virtual bool IsLineBreak() const = 0;
    virtual void Reverse() = 0;

    const TextStyle& GetStyle() const { return mStyle; }

protected:
    explicit IInlineBox(const TextStyle& style) : mStyle(style) {}
    TextStyle mStyle;
};

class TextInlineBox final : public IInlineBox
{
public:
    TextInlineBox(std::vector<uint32_t> codePoints, const TextStyle& style);
    // With the width already known: each character's advance times the kerning and the glyph
    // scale, summed in order from 0, as the box would measure it.
    TextInlineBox(std::vector<uint32_t> codePoints, const TextStyle& style, float width);

    float TrimTrailingSpace() override;
    float GetDescent() const override;
    float GetWidth() const override { return mWidth; }
    float GetHeight() const override { return mHeight; }
    float GetTop(float lineDescent) const override;
    float GetBottom(float lineDescent) const override;
    void Emit(float x, float y, float lineDescent, int32_t firstIndex, TextQuadBatchPair& batches) const override;
    int32_t GetCharCount() const override { return static_cast<int32_t>(mCodePoints.size()); }
    String GetText() const override;
    bool IsLineBreak() const override { return false; }
    void Reverse() override;

    const std::vector<uint32_t>& GetCodePoints() const { return mCodePoints; }

private:
    std::vector<uint32_t> mCodePoints;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};

class ImageInlineBox final : public IInlineBox
{
public:
    ImageInlineBox(const Handle<QXTexture>& texture, float offset, const TextStyle& style);

    float TrimTrailingSpace() override { return 0.0f; }
    float GetDescent() const override { return -1.0f; }
    float GetWidth() const override { return mWidth; }
    float GetHeight() const override { return mHeight; }
    float GetTop(float lineDescent) const override { return mHeight + lineDescent + mOffset; }
    float GetBottom(float lineDescent) const override { return lineDescent + mOffset; }
    void Emit(float x, float y, float lineDescent, int32_t firstIndex, TextQuadBatchPair& batches) const override;
    int32_t GetCharCount() const override { return 1; }
    String GetText() const override { return String("\x1b"); }
    bool IsLineBreak() const override { return false; }
    void Reverse() override {}

private:
    Handle<QXTexture> mhTexture;
    float mOffset = 0.0f; // already times the image scale
    float mWidth = 0.0f;
    float mHeight = 0.0f;
};

class LineBreakInlineBox final : public IInlineBox
{
public:
    explicit LineBreakInlineBox(const TextStyle& style);

    float TrimTrailingSpace() override { return 0.0f; }
    float GetDescent() const override;
    float GetWidth() const override { return 0.0f; }
    float GetHeight() const override { return mHeight; }
    float GetTop(float lineDescent) const override;
    float GetBottom(float lineDescent) const override;
    void Emit(float, float, float, int32_t, TextQuadBatchPair&) const override {}
    int32_t GetCharCount() const override { return 0; }
    String GetText() const override { return String("\n"); }
    bool IsLineBreak() const override { return true; }
    void Reverse() override {}

private:
    float mHeight = 0.0f;
};

// Merges consecutive characters of equal style into one text box; every image and line break is a
// box of its own.
class InlineBoxBuilder
{
public:
    explicit InlineBoxBuilder(std::vector<Ptr<IInlineBox>>& boxes) : mBoxes(boxes) {}

    void FlushText();
    void SetStyle(const TextStyle& style);
    // Needs a pending style: the layout sets the style of the element at the break first.
    void AddLineBreak();
    void AddCodePoint(uint32_t codePoint, const TextStyle& style);
    // A run of characters of one style, as AddCodePoint for each in turn, with each character's
    // glyph advance times the style's glyph scale and kerning: the box need not measure them again.
    void AddText(const TextElement* elements, const float* advances, size_t count, const TextStyle& style);
    void AddImage(const Handle<QXTexture>& texture, float offset, const TextStyle& style);

private:
    std::vector<Ptr<IInlineBox>>& mBoxes;
    std::vector<uint32_t> mPending;
    // The pending characters' width as their box would sum it, while every one came with its
    // advance in a style where the order of the two factors cannot change the product.
    float mPendingWidth = 0.0f;
    bool mbPendingMeasured = true;
    const TextStyle* mpPendingStyle = nullptr; // a span's; not owned
};

// UTF-8 of one code point: one to four bytes, appended.
void AppendUTF8(String& out, uint32_t codePoint);
