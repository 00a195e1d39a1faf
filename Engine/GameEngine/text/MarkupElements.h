#pragma once

// What the markup parser hands the layout: spans (runs of characters, or one image) each with the
// style in force where they stood, made of elements the layout measures, breaks into lines and
// feeds to the inline box builder.

#include "core/object/Ptr.h"
#include "render/QXTexture.h"
#include "resources/Handle.h"
#include "text/TextCounted.h"
#include "text/TextStyle.h"

#include <cstdint>
#include <vector>

class InlineBoxBuilder;

class IElement
{
public:
    virtual ~IElement() = default;
    virtual bool IsLineBreak() const = 0;
    virtual bool IsWhitespace() const = 0;
    virtual float GetAdvance(const TextStyle& style) const = 0;
    virtual void AddToBuilder(InlineBoxBuilder& builder, const TextStyle& style) const = 0;
};

class TextElement final : public IElement
{
public:
    explicit TextElement(uint32_t codePoint) : mCodePoint(codePoint) {}
    bool IsLineBreak() const override { return mCodePoint == 10 || mCodePoint == 13; }
    bool IsWhitespace() const override { return mCodePoint == 32 || mCodePoint == 9; }
    // The glyph's advance times the glyph scale and the kerning (0 without a font).
    float GetAdvance(const TextStyle& style) const override;
    void AddToBuilder(InlineBoxBuilder& builder, const TextStyle& style) const override;

    uint32_t mCodePoint;
};

class ImageElement final : public IElement
{
public:
    ImageElement(const Handle<QXTexture>& texture, float offset) : mhTexture(texture), mOffset(offset) {}
    bool IsLineBreak() const override { return false; }
    bool IsWhitespace() const override { return false; }
    // The texture's width times the image scale.
    float GetAdvance(const TextStyle& style) const override;
    void AddToBuilder(InlineBoxBuilder& builder, const TextStyle& style) const override;

    Handle<QXTexture> mhTexture;
    float mOffset;
};

class IElementSpan : public TextCounted
{
public:
    virtual const TextStyle& GetStyle() const = 0;
    virtual const IElement& GetElement(int32_t index) const = 0;
    virtual int32_t GetCount() const = 0;
    // The elements in the opposite order (right-to-left text).
    virtual void Reverse() = 0;
};

template <class Element>
class ElementSpan final : public IElementSpan
{
public:
    explicit ElementSpan(const TextStyle& style) : mStyle(style) {}
    const TextStyle& GetStyle() const override { return mStyle; }
    const IElement& GetElement(int32_t index) const override { return mElements[static_cast<size_t>(index)]; }
    int32_t GetCount() const override { return static_cast<int32_t>(mElements.size()); }
    void Reverse() override
    {
        for (size_t i = 0, j = mElements.size(); i + 1 < j; ++i, --j)
            std::swap(mElements[i], mElements[j - 1]);
    }

    TextStyle mStyle;
    std::vector<Element> mElements;
};

using TextElementSpan = ElementSpan<TextElement>;
using ImageElementSpan = ElementSpan<ImageElement>;
using ElementSpanList = std::vector<Ptr<IElementSpan>>;
