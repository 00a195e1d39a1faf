// Text styles: the markup colour syntax, the style attributes by name (case-sensitive), the font
// attribute's loading and fallback, and style equality.

#include "TextTestSupport.h"
#include "text/StyleAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(MarkupColor, ValuesParseToTheirColoursAndAnythingElseToOpaqueWhite)
{
    struct Case
    {
        const char* mValue;
        Color mExpected;
    };
    const float k = 1.0f / 255.0f;
    const Case cases[] = {
        {"#FF8000", {1.0f, 128 * k, 0.0f, 1.0f}},
        {"#ff8000", {1.0f, 128 * k, 0.0f, 1.0f}},
        {"#0080FFAA", {0.0f, 128 * k, 1.0f, 1.0f}},      // nothing past six digits, no alpha
        {"#12345", {0x12 * k, 0x34 * k, 0x5 * k, 1.0f}}, // five digits: two, two and one
        {"#1234", {1.0f, 1.0f, 1.0f, 1.0f}},             // only two numbers
        {"#", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"#zz0000", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"#12 34 56", {1.0f, 1.0f, 1.0f, 1.0f}}, // the third number lies past the six characters
        {"", {1.0f, 1.0f, 1.0f, 1.0f}},
        {"red", {1.0f, 0.0f, 0.0f, 1.0f}},
        {"dark-cyan", {0.0f, 0.5f, 0.5f, 1.0f}},
        {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
        {"black", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"Red", {1.0f, 1.0f, 1.0f, 1.0f}},    // names are case-sensitive
        {" red", {1.0f, 1.0f, 1.0f, 1.0f}},   // and not trimmed
        {"purple", {1.0f, 1.0f, 1.0f, 1.0f}}, // unknown
    };
    for (const Case& c : cases)
    {
        Color out(0.25f, 0.25f, 0.25f, 0.25f);
        ParseMarkupColor(String(c.mValue), out);
        EXPECT_EQ(out, c.mExpected) << c.mValue;
    }
}

TEST(StyleAttributes, EachNameSetsItsOwnFieldAndReturnsItToTheBase)
{
    const Map<String, const IStyleAttribute*>& table = GetStyleAttributeTable();
    EXPECT_EQ(table.size(), 9u);
    EXPECT_EQ(FindStyleAttribute(String("Color")), nullptr);
    EXPECT_EQ(FindStyleAttribute(String("leading")), nullptr);

    struct Case
    {
        const char* mName;
        const char* mValue;
        float (*mRead)(const TextStyle&);
        float mExpected;
    };
    const Case cases[] = {
        {"kerning", "1.5", [](const TextStyle& s) { return s.mKerning; }, 1.5f},
        {"kerning", "wide", [](const TextStyle& s) { return s.mKerning; }, 0.0f},
        {"skew", "  2.25px", [](const TextStyle& s) { return s.mSkew; }, 2.25f},
        {"shadowHeight", "3", [](const TextStyle& s) { return s.mShadowHeight; }, 3.0f},
        {"glyphScale", "0.5", [](const TextStyle& s) { return s.mGlyphScale; }, 0.5f},
        {"imageScale", "4e0", [](const TextStyle& s) { return s.mImageScale; }, 4.0f},
        {"color", "blue", [](const TextStyle& s) { return s.mColor.b + 2 * s.mColor.r; }, 1.0f},
        {"imageColor", "#00FF00", [](const TextStyle& s) { return s.mImageColor.g + 2 * s.mImageColor.r; }, 1.0f},
        {"shadowColor", "yellow", [](const TextStyle& s) { return s.mShadowColor.r + s.mShadowColor.g; }, 2.0f},
    };
    TextStyle base = F10Style();
    base.mSkew = 7.0f;
    base.mShadowHeight = 7.0f;
    base.mGlyphScale = 7.0f;
    base.mImageScale = 7.0f;
    base.mKerning = 7.0f;
    base.mColor = base.mImageColor = base.mShadowColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
    for (const Case& c : cases)
    {
        const IStyleAttribute* attribute = FindStyleAttribute(String(c.mName));
        ASSERT_NE(attribute, nullptr) << c.mName;
        TextStyle current = base;
        attribute->Apply(String(c.mValue), current);
        EXPECT_EQ(c.mRead(current), c.mExpected) << c.mName << " " << c.mValue;
        TextStyle others = current;
        attribute->ResetFromBase(base, others);
        EXPECT_TRUE(others == base) << c.mName;
    }
}

TEST(StyleAttributes, AFontThatDoesNotLoadLeavesTheStylesFont)
{
    const IStyleAttribute* font = FindStyleAttribute(String("font"));
    ASSERT_NE(font, nullptr);
    const Handle<Font> field = F10Field();
    for (const char* name : {"F10Field", "F10Field.font"})
    {
        TextStyle style = F10Style();
        font->Apply(String(name), style);
        EXPECT_EQ(style.mhFont.GetHandleObjectInfo(), field.GetHandleObjectInfo()) << name;
    }
    TextStyle style = F10Style();
    font->Apply(String("NoSuchFace"), style);
    EXPECT_EQ(style.mhFont.GetHandleObjectInfo(), F10().GetHandleObjectInfo());
    font->Apply(String("F10Field.FONT"), style); // the ending is case-sensitive: "F10Field.FONT.font"
    EXPECT_EQ(style.mhFont.GetHandleObjectInfo(), F10().GetHandleObjectInfo());
}

TEST(TextStyleEquality, FontsAndEveryFloatCount)
{
    const TextStyle base = F10Style();
    EXPECT_TRUE(base == base);
    TextStyle copy = base;
    EXPECT_TRUE(copy == base);
    TextStyle noFont = base;
    noFont.mhFont = Handle<Font>();
    EXPECT_FALSE(noFont == base);
    TextStyle otherFont = base;
    otherFont.mhFont = F10Field();
    EXPECT_FALSE(otherFont == base);
    TextStyle bothEmpty = noFont;
    EXPECT_TRUE(bothEmpty == noFont);

    float TextStyle::*scalars[] = {&TextStyle::mKerning,      &TextStyle::mLeading,    &TextStyle::mSkew,
                                   &TextStyle::mShadowHeight, &TextStyle::mGlyphScale, &TextStyle::mImageScale};
    for (float TextStyle::*field : scalars)
    {
        TextStyle changed = base;
        changed.*field += 0.5f;
        EXPECT_FALSE(changed == base);
    }
    for (Color TextStyle::*field : {&TextStyle::mColor, &TextStyle::mImageColor, &TextStyle::mShadowColor})
    {
        TextStyle changed = base;
        (changed.*field).a = 0.5f;
        EXPECT_FALSE(changed == base);
    }
}

} // namespace
