#include "text/MarkupElements.h"

#include "text/InlineBox.h"

float TextElement::GetAdvance(const TextStyle& style) const
{
    const Font* font = GetStyleFont(style);
    return font != nullptr ? font->GetGlyph(mCodePoint).mXAdvance * style.mGlyphScale * style.mKerning : 0.0f;
}

void TextElement::AddToBuilder(InlineBoxBuilder& builder, const TextStyle& style) const
{
    GetStyleFont(style); // loads the font the box will measure with
    builder.AddCodePoint(mCodePoint, style);
}

float ImageElement::GetAdvance(const TextStyle& style) const
{
    const QXTexture* texture = mhTexture.GetObject();
    return texture != nullptr ? static_cast<float>(texture->mWidth) * style.mImageScale : 0.0f;
}

void ImageElement::AddToBuilder(InlineBoxBuilder& builder, const TextStyle& style) const
{
    builder.AddImage(mhTexture, mOffset, style);
}
