#include "text/StyleAttributes.h"

#include "core/text/Symbol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr Color kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};

float ParseNumber(const String& value)
{
    return static_cast<float>(std::atof(value.c_str()));
}

// A float field of the style, set by atof of the value.
template <float TextStyle::*Field>
class FloatAttribute final : public IStyleAttribute
{
public:
    void ResetFromBase(const TextStyle& base, TextStyle& current) const override { current.*Field = base.*Field; }
    void Apply(const String& value, TextStyle& current) const override { current.*Field = ParseNumber(value); }
};

template <Color TextStyle::*Field>
class ColorAttribute final : public IStyleAttribute
{
public:
    void ResetFromBase(const TextStyle& base, TextStyle& current) const override { current.*Field = base.*Field; }
    void Apply(const String& value, TextStyle& current) const override { ParseMarkupColor(value, current.*Field); }
};

// A font name, ".font" added unless it ends so; a font that does not load leaves the style's own.
class FontAttribute final : public IStyleAttribute
{
public:
    void ResetFromBase(const TextStyle& base, TextStyle& current) const override { current.mhFont = base.mhFont; }
    void Apply(const String& value, TextStyle& current) const override
    {
        String name = value;
        if (!name.EndsWith(String(".font")))
            name += ".font";
        Handle<Font> font = Handle<Font>::HandleFromName(Symbol(name));
        if (font.GetObject() != nullptr)
            current.mhFont = font;
    }
};

struct StyleAttributeTable
{
    FontAttribute mFont;
    FloatAttribute<&TextStyle::mKerning> mKerning;
    FloatAttribute<&TextStyle::mSkew> mSkew;
    ColorAttribute<&TextStyle::mColor> mColor;
    ColorAttribute<&TextStyle::mImageColor> mImageColor;
    ColorAttribute<&TextStyle::mShadowColor> mShadowColor;
    FloatAttribute<&TextStyle::mShadowHeight> mShadowHeight;
    FloatAttribute<&TextStyle::mGlyphScale> mGlyphScale;
    FloatAttribute<&TextStyle::mImageScale> mImageScale;
    Map<String, const IStyleAttribute*> mByName;

    StyleAttributeTable()
    {
        mByName[String("font")] = &mFont;
        mByName[String("kerning")] = &mKerning;
        mByName[String("skew")] = &mSkew;
        mByName[String("color")] = &mColor;
        mByName[String("imageColor")] = &mImageColor;
        mByName[String("shadowColor")] = &mShadowColor;
        mByName[String("shadowHeight")] = &mShadowHeight;
        mByName[String("glyphScale")] = &mGlyphScale;
        mByName[String("imageScale")] = &mImageScale;
    }
};

const Map<String, Color>& NamedColors()
{
    static const Map<String, Color> sColors = [] {
        Map<String, Color> colors;
        const struct
        {
            const char* mpName;
            Color mColor;
        } rows[] = {
            {"black", {0.0f, 0.0f, 0.0f, 1.0f}},        {"white", {1.0f, 1.0f, 1.0f, 1.0f}},
            {"red", {1.0f, 0.0f, 0.0f, 1.0f}},          {"green", {0.0f, 1.0f, 0.0f, 1.0f}},
            {"blue", {0.0f, 0.0f, 1.0f, 1.0f}},         {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
            {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},      {"yellow", {1.0f, 1.0f, 0.0f, 1.0f}},
            {"dark-red", {0.5f, 0.0f, 0.0f, 1.0f}},     {"dark-green", {0.0f, 0.5f, 0.0f, 1.0f}},
            {"dark-blue", {0.0f, 0.0f, 0.5f, 1.0f}},    {"dark-cyan", {0.0f, 0.5f, 0.5f, 1.0f}},
            {"dark-magenta", {0.5f, 0.0f, 0.5f, 1.0f}}, {"dark-yellow", {0.5f, 0.5f, 0.0f, 1.0f}},
            {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
        };
        for (const auto& row : rows)
            colors[String(row.mpName)] = row.mColor;
        return colors;
    }();
    return sColors;
}

} // namespace

const Map<String, const IStyleAttribute*>& GetStyleAttributeTable()
{
    static const StyleAttributeTable sTable;
    return sTable.mByName;
}

const IStyleAttribute* FindStyleAttribute(const String& name)
{
    const Map<String, const IStyleAttribute*>& table = GetStyleAttributeTable();
    const auto found = table.find(name);
    return found != table.end() ? found->second : nullptr;
}

void ParseMarkupColor(const String& value, Color& out)
{
    out = kOpaqueWhite;
    const char* text = value.c_str();
    if (text[0] == '\0')
        return;
    if (text[0] == '#')
    {
        // Only the six characters after "#" are read: sscanf alone skips white space before each
        // number and would find digits well past them ("#12 34 56").
        char digits[7] = {};
        std::strncpy(digits, text + 1, 6);
        unsigned int red = 0;
        unsigned int green = 0;
        unsigned int blue = 0;
        if (std::sscanf(digits, "%2x%2x%2x", &red, &green, &blue) == 3)
        {
            constexpr float kScale = 1.0f / 255.0f;
            out = Color(static_cast<float>(red) * kScale, static_cast<float>(green) * kScale,
                        static_cast<float>(blue) * kScale, 1.0f);
        }
        return;
    }
    const Map<String, Color>& named = NamedColors();
    const auto found = named.find(value);
    if (found != named.end())
        out = found->second;
}
