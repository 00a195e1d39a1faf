#include "text/LegacyText.h"

#include "core/object/FunctionBase.h"
#include "dialog/DialogResource.h"
#include "dlg/Dlg.h"
#include "meta/CastThroughView.h"
#include "meta/MetaDescriptionTables.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

#include <cmath>
#include <cstddef>

namespace
{
using namespace LegacyTextFlags;

// Ordered comparisons: a NaN never counts as a difference.
bool Differs(float a, float b)
{
    return a < b || a > b;
}

bool Differs(const Color& a, const Color& b)
{
    return Differs(a.r, b.r) || Differs(a.g, b.g) || Differs(a.b, b.b) || Differs(a.a, b.a);
}

void ConstructNothing(void*) {}
void CopyConstructNothing(void*, const void*) {}

// Only the module's set-up makes a text object: a new object through the description is none, and
// construction in place does nothing. The concrete object is the one the object itself names.
constexpr MetaObjectFunctions MakeLegacyTextFunctions()
{
    MetaObjectFunctions functions = CastThroughViewObjectFunctions<RenderObject_Text, RenderObjectInterface>::kTable;
    functions.mpNew = nullptr;
    functions.mpConstruct = &ConstructNothing;
    functions.mpCopyConstruct = &CopyConstructNothing;
    return functions;
}
constexpr MetaObjectFunctions kLegacyTextFunctions = MakeLegacyTextFunctions();

void DescribeLegacyText(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[12];
    using T = RenderObject_Text;
    BeginDescription(d, "RenderObject_Text", 0, static_cast<int32_t>(sizeof(T)), &kLegacyTextFunctions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(
        d, sMembers,
        {
            {"mFlags", offsetof(T, mLayout) + offsetof(LegacyTextLayout, mFlags), &GetMetaClassDescription<Flags>},
            {"mpAgent", offsetof(T, mpAgent), &GetMetaClassDescription<Ptr<PtrBase>>},
            {"mhFont", offsetof(T, mhFont), &GetMetaClassDescription<Handle<Font>>},
            {"mbDraw", offsetof(T, mbDraw), &GetMetaClassDescription<bool>},
            {"mTextValue", offsetof(T, mTextValue), &GetMetaClassDescription<String>},
            {"mScale", offsetof(T, mScale), &GetMetaClassDescription<float>},
            {"mScaleNonProportional", offsetof(T, mScaleNonProportional), &GetMetaClassDescription<Vector3>},
            {"mColor", offsetof(T, mColor), &GetMetaClassDescription<Color>},
            {"mShadowColor", offsetof(T, mShadowColor), &GetMetaClassDescription<Color>},
            {"mbWorldSpaceZ", offsetof(T, mbWorldSpaceZ), &GetMetaClassDescription<bool>},
            {"mTextAlphaScale", offsetof(T, mTextAlphaScale), &GetMetaClassDescription<float>},
            {"mBackgroundAlphaScale", offsetof(T, mBackgroundAlphaScale), &GetMetaClassDescription<float>},
        });
#pragma GCC diagnostic pop
}

template <class T>
void BindTextKey(PropertySet& props, const char* key, RenderObject_Text* text,
                 void (RenderObject_Text::*method)(const T&))
{
    if (FunctionBase* delegate = NewMethodDelegate<RenderObject_Text>(text, method))
        props.AddKeyCallback(Symbol(key), delegate);
}

// Sets `bit` alone among the axis's three bits for 1, 2, 3; any other value clears the three. The
// layout is dirty unless the bit was already set (or, when clearing, none was).
void SetAlignmentBits(LegacyTextLayout& layout, int32_t value, const uint32_t (&bits)[3])
{
    const uint32_t axis = bits[0] | bits[1] | bits[2];
    if (value >= 1 && value <= 3)
    {
        const uint32_t bit = bits[value - 1];
        if ((layout.mFlags & bit) == 0)
            layout.mbLayoutDirty = true;
        layout.mFlags = (layout.mFlags & ~axis) | bit;
        return;
    }
    if ((layout.mFlags & axis) != 0)
        layout.mbLayoutDirty = true;
    layout.mFlags &= ~axis;
}
} // namespace

META_DESCRIPTION_GETTER(RenderObject_Text, &DescribeLegacyText)

RenderObject_Text::RenderObject_Text(Scene* pScene) : RenderObjectInterface(pScene, kCategoryText, 0) {}

RenderObject_Text::~RenderObject_Text()
{
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mLayout.mpController = nullptr;
    mpController = nullptr;
    mpAgent = nullptr;
}

MetaClassDescription* RenderObject_Text::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<RenderObject_Text>();
}

void RenderObject_Text::SetAgent(Agent* pAgent)
{
    mpAgent = pAgent;
    if (pAgent == nullptr)
        return;
    mName = pAgent->GetNameSymbol();
    PropertySet* props = pAgent->GetAgentProps();
    if (props == nullptr)
        return;
    using T = RenderObject_Text;
    BindTextKey<bool>(*props, "Runtime: Visible", this, &T::SetVisible);
    BindTextKey<Color>(*props, "Text Color", this, &T::SetColor);
    BindTextKey<Handle<Font>>(*props, "Text Font", this, &T::SetFont);
    BindTextKey<float>(*props, "Text Scale", this, &T::SetScale);
    BindTextKey<Vector3>(*props, "Non-Proportional Text Scale", this, &T::SetScaleNonProportional);
    BindTextKey<float>(*props, "Text Kerning", this, &T::SetKerning);
    BindTextKey<float>(*props, "Text Leading", this, &T::SetLeading);
    BindTextKey<float>(*props, "Text Skew", this, &T::SetSkew);
    BindTextKey<String>(*props, "Text String", this, &T::SetTextString);
    BindTextKey<EnumHTextAlignmentType>(*props, "Text Alignment Horizontal", this, &T::SetAlignmentHorizontal);
    BindTextKey<EnumVTextAlignmentType>(*props, "Text Alignment Vertical", this, &T::SetAlignmentVertical);
    BindTextKey<bool>(*props, "Text Background", this, &T::SetBackground);
    BindTextKey<Color>(*props, "Text Background Color", this, &T::SetBackgroundColor);
    BindTextKey<Color>(*props, "Text Shadow Color", this, &T::SetShadowColor);
    BindTextKey<float>(*props, "Text Shadow Height", this, &T::SetShadowHeight);
    BindTextKey<float>(*props, "Text Width", this, &T::SetWidth);
    BindTextKey<float>(*props, "Text Min Width", this, &T::SetMinWidth);
    BindTextKey<float>(*props, "Text Min Height", this, &T::SetMinHeight);
    BindTextKey<float>(*props, "Text Extrude X", this, &T::SetExtrudeX);
    BindTextKey<float>(*props, "Text Extrude Y", this, &T::SetExtrudeY);
    BindTextKey<Vector3>(*props, "Text Offset", this, &T::SetOffset);
    BindTextKey<bool>(*props, "Text Confine", this, &T::SetConfine);
    BindTextKey<Vector2>(*props, "Text Reference Screen Size", this, &T::SetReferenceScreenSize);
    BindTextKey<int32_t>(*props, "Text Max Lines To Display", this, &T::SetMaxLines);
    BindTextKey<float>(*props, "Text Playback Speed", this, &T::SetPlaybackSpeed);
    BindTextKey<float>(*props, "Text Percent To Display", this, &T::SetPercentToDisplay);
    BindTextKey<int32_t>(*props, "Text Render Layer", this, &T::SetTextRenderLayer);
    BindTextKey<Handle<DialogResource>>(*props, "Text Dialog File", this, &T::SetDialogFile);
    BindTextKey<String>(*props, "Text Dialog Text Resource", this, &T::SetDialogTextName);
    BindTextKey<Handle<Dlg>>(*props, "Text Dialog 2.0 File", this, &T::SetDlgFile);
    BindTextKey<String>(*props, "Text Dialog 2.0 Node Name", this, &T::SetDlgNodeName);
    BindTextKey<bool>(*props, "Text World Space Z", this, &T::SetWorldSpaceZ);
    BindTextKey<float>(*props, "Text Alpha Multiply", this, &T::SetTextAlphaScale);
    BindTextKey<float>(*props, "Text Background Alpha Multiply", this, &T::SetBackgroundAlphaScale);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

void RenderObject_Text::SetVisible(const bool& visible)
{
    SetCategoryFlag(kCategoryVisible, visible);
}

void RenderObject_Text::SetColor(const Color& color)
{
    if (Differs(color, mColor))
        mColor = color;
}

void RenderObject_Text::SetFont(const Handle<Font>& font)
{
    if (font.GetHandleObjectInfo() == mhFont.GetHandleObjectInfo())
        return;
    mhFont = font;
    MarkLayoutDirty();
}

void RenderObject_Text::SetKerning(const float& kerning)
{
    if (!Differs(kerning, mLayout.mKerning))
        return;
    mLayout.mKerning = kerning;
    MarkLayoutDirty();
}

void RenderObject_Text::SetLeading(const float& leading)
{
    if (!Differs(leading, mLayout.mLeading))
        return;
    mLayout.mLeading = leading;
    MarkLayoutDirty();
}

void RenderObject_Text::SetSkew(const float& skew)
{
    if (!Differs(skew, mSkew))
        return;
    mSkew = skew;
    MarkLayoutDirty();
}

void RenderObject_Text::SetTextString(const String& text)
{
    if (text == mTextValue)
        return;
    mTextValue = text;
    mLayout.mCurPage = 0;
    MarkLayoutDirty();
}

void RenderObject_Text::SetAlignmentHorizontal(const EnumHTextAlignmentType& alignment)
{
    SetAlignmentBits(mLayout, alignment.mVal, {kLeft, kCentred, kRight});
}

void RenderObject_Text::SetAlignmentVertical(const EnumVTextAlignmentType& alignment)
{
    SetAlignmentBits(mLayout, alignment.mVal, {kTop, kMiddle, kBottom});
}

void RenderObject_Text::SetBackground(const bool& on)
{
    const bool was = (mLayout.mFlags & kBackground) != 0;
    if (on)
        mLayout.mFlags |= kBackground;
    else
        mLayout.mFlags &= ~kBackground;
    if (was != on)
        MarkLayoutDirty();
}

void RenderObject_Text::SetBackgroundColor(const Color& color)
{
    if (Differs(color, mBackgroundColor))
        mBackgroundColor = color;
}

void RenderObject_Text::SetShadowColor(const Color& color)
{
    if (Differs(color, mShadowColor))
        mShadowColor = color;
}

void RenderObject_Text::SetShadowHeight(const float& height)
{
    mShadowHeight = height;
    if (height >= 0.1f)
        mLayout.mFlags |= kShadow;
    else
        mLayout.mFlags &= ~kShadow;
}

void RenderObject_Text::SetWidth(const float& width)
{
    mLayout.mWrapWidth = width * 100.0f;
    if (mLayout.mWrapWidth > 10.0f)
        mLayout.mFlags |= kWrap;
    else
        mLayout.mFlags &= ~kWrap;
    MarkLayoutDirty();
}

void RenderObject_Text::SetMinWidth(const float& width)
{
    mMinWidth = width * 100.0f;
    MarkLayoutDirty();
}

void RenderObject_Text::SetMinHeight(const float& height)
{
    mMinHeight = height * 100.0f;
    MarkLayoutDirty();
}

void RenderObject_Text::SetExtrudeX(const float& extrude)
{
    const float value = extrude > 0.0f ? extrude : 0.0f;
    if (!Differs(value, mExtrudeX))
        return;
    mExtrudeX = value;
    MarkLayoutDirty();
}

void RenderObject_Text::SetExtrudeY(const float& extrude)
{
    const float value = extrude > 0.0f ? extrude : 0.0f;
    if (!Differs(value, mExtrudeY))
        return;
    mExtrudeY = value;
    MarkLayoutDirty();
}

void RenderObject_Text::SetConfine(const bool& on)
{
    if (on)
        mLayout.mFlags |= kConfine;
    else
        mLayout.mFlags &= ~kConfine;
}

void RenderObject_Text::SetMaxLines(const int32_t& lines)
{
    mLayout.mMaxLines = lines;
    MarkLayoutDirty();
}

void RenderObject_Text::SetDialogFile(const Handle<DialogResource>& dialog)
{
    if (dialog.GetHandleObjectInfo() == mhDialogResource.GetHandleObjectInfo())
        return;
    mhDialogResource = dialog;
    MarkDialogDirty();
}

void RenderObject_Text::SetDialogTextName(const String& name)
{
    if (name == mDialogTextName)
        return;
    mDialogTextName = name;
    MarkDialogDirty();
}

void RenderObject_Text::SetDlgFile(const Handle<Dlg>& dlg)
{
    if (dlg.GetHandleObjectInfo() == mhDlg.GetHandleObjectInfo())
        return;
    mhDlg = dlg;
    MarkDialogDirty();
}

void RenderObject_Text::SetDlgNodeName(const String& name)
{
    if (name == mDlgNodeName)
        return;
    mDlgNodeName = name;
    MarkDialogDirty();
}

const Font* RenderObject_Text::GetFont() const
{
    return mhFont.IsNull() ? nullptr : mhFont.GetObject();
}

int32_t RenderObject_Text::GetNumPages()
{
    const String& text = ResolveText();
    const Font* font = GetFont();
    if (font == nullptr)
        return 1;
    return mLayout.GetNumPages(*font, std::string_view(text.c_str(), text.size()));
}

void RenderObject_Text::SetCurPage(int32_t page)
{
    const auto size = static_cast<int32_t>(mLayout.mPageStarts.size());
    if (page == mLayout.mCurPage || page < 0 || page > size - 2)
        return;
    mLayout.mCurPage = page;
    MarkLayoutDirty();
}

int32_t RenderObject_Text::GetPageAtControllerTime()
{
    const String& text = ResolveText();
    const Font* font = GetFont();
    if (font == nullptr)
        return 0;
    return mLayout.GetPageAtControllerTime(*font, std::string_view(text.c_str(), text.size()));
}

bool RenderObject_Text::AdvancePage()
{
    const String& text = ResolveText();
    const Font* font = GetFont();
    if (font == nullptr)
        return false;
    return mLayout.AdvancePage(*font, std::string_view(text.c_str(), text.size()));
}

float RenderObject_Text::GetWidth()
{
    const String& text = ResolveText();
    return GetWidth(text);
}

float RenderObject_Text::GetWidth(const String& text)
{
    const Font* font = GetFont();
    return font != nullptr ? mLayout.MeasureLineWidth(*font, std::string_view(text.c_str(), text.size()), 0) : 0.0f;
}

float RenderObject_Text::GetHeight()
{
    const String& text = ResolveText();
    return GetHeight(text);
}

float RenderObject_Text::GetHeight(const String& text)
{
    const Font* font = GetFont();
    return font != nullptr ? mLayout.MeasureBlockOffset(*font, std::string_view(text.c_str(), text.size())) : 0.0f;
}

float RenderObject_Text::GetLineHeight() const
{
    const Font* font = GetFont();
    return font != nullptr ? font->mHeight * mLayout.mLeading : 0.0f;
}

int32_t RenderObject_Text::GetLines(std::vector<String>& lines)
{
    const String& text = ResolveText();
    const Font* font = GetFont();
    if (font == nullptr)
        return 0;
    return mLayout.LayoutLines(*font, std::string_view(text.c_str(), text.size()), &lines);
}

int32_t RenderObject_Text::GetNumLines()
{
    const String& text = ResolveText();
    return GetNumLines(text);
}

int32_t RenderObject_Text::GetNumLines(const String& text)
{
    const Font* font = GetFont();
    if (font == nullptr)
        return 0;
    return mLayout.LayoutLines(*font, std::string_view(text.c_str(), text.size()), nullptr);
}

void RenderObject_Text::SetPlaybackController(PlaybackController* controller)
{
    mpController = controller;
    mLayout.mpController = controller;
}
