#include "text/RenderObject_Text2.h"

#include "core/object/FunctionBase.h"
#include "core/thread/FrameTimer.h"
#include "dlg/Dlg.h"
#include "meta/MetaDescriptionTables.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySet.h"
#include "render/config/RenderPrefs.h"
#include "scene/agent/Agent.h"

#include <algorithm>

namespace
{
int32_t gText2RefreshFrame = -1;

// Ordered comparisons: a NaN on either side never counts as a change.
bool KeyValueDiffers(float a, float b)
{
    return a < b || a > b;
}

bool KeyValueDiffers(const Color& a, const Color& b)
{
    return KeyValueDiffers(a.r, b.r) || KeyValueDiffers(a.g, b.g) || KeyValueDiffers(a.b, b.b) ||
           KeyValueDiffers(a.a, b.a);
}

void DescribeText2(MetaClassDescription* d)
{
    BeginDescription<RenderObject_Text2>(d, "RenderObject_Text2");
}

template <class T>
void BindText2Key(PropertySet& props, const char* key, RenderObject_Text2* text,
                  void (RenderObject_Text2::*method)(const T&))
{
    if (FunctionBase* delegate = NewMethodDelegate<RenderObject_Text2>(text, method))
        props.AddKeyCallback(Symbol(key), delegate);
}

// Sets the bit alone in its group, or clears the group (bit 0); answers whether the word changed.
bool SetText2FlagInGroup(uint32_t& flags, uint32_t group, uint32_t bit)
{
    const uint32_t next = (flags & ~group) | bit;
    const bool changed = next != flags;
    flags = next;
    return changed;
}
} // namespace

META_DESCRIPTION_GETTER(RenderObject_Text2, &DescribeText2)

int32_t GetText2RefreshFrame()
{
    return gText2RefreshFrame;
}

void SetText2RefreshFrame(int32_t frame)
{
    gText2RefreshFrame = frame;
}

RenderObject_Text2::RenderObject_Text2(Scene* pScene) : RenderObjectBase_PerView(pScene, kCategoryText) {}

RenderObject_Text2::~RenderObject_Text2()
{
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    mpController = nullptr;
    mpAgent = nullptr;
}

MetaClassDescription* RenderObject_Text2::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<RenderObject_Text2>();
}

void RenderObject_Text2::Attach(Agent* pAgent)
{
    mpAgent = pAgent;
    if (pAgent == nullptr)
        return;
    mName = pAgent->GetNameSymbol();
    PropertySet* props = pAgent->GetAgentProps();
    if (props == nullptr)
        return;
    using T = RenderObject_Text2;
    BindText2Key<bool>(*props, "Runtime: Visible", this, &T::SetVisible);
    BindText2Key<String>(*props, "Text String", this, &T::SetTextString);
    BindText2Key<Handle<Dlg>>(*props, "Text Dialog 2.0 File", this, &T::SetDialogFile);
    BindText2Key<String>(*props, "Text Dialog 2.0 Node Name", this, &T::SetDialogNodeName);
    BindText2Key<Handle<Font>>(*props, "Text Font", this, &T::SetFont);
    BindText2Key<float>(*props, "Text Kerning", this, &T::SetKerning);
    BindText2Key<float>(*props, "Text Leading", this, &T::SetLeadingKey);
    BindText2Key<float>(*props, "Text Skew", this, &T::SetSkew);
    BindText2Key<float>(*props, "Text Width", this, &T::SetWidth);
    BindText2Key<int32_t>(*props, "Text Max Lines To Display", this, &T::SetMaxLines);
    BindText2Key<Color>(*props, "Text Color", this, &T::SetColor);
    BindText2Key<Color>(*props, "Text Image Color", this, &T::SetImageColor);
    BindText2Key<Color>(*props, "Text Shadow Color", this, &T::SetShadowColor);
    BindText2Key<float>(*props, "Text Shadow Height", this, &T::SetShadowHeight);
    BindText2Key<EnumHTextAlignmentType>(*props, "Text Alignment Horizontal", this, &T::SetAlignmentHorizontal);
    BindText2Key<EnumVTextAlignmentType>(*props, "Text Alignment Vertical", this, &T::SetAlignmentVertical);
    BindText2Key<float>(*props, "Text Scale", this, &T::SetScale);
    BindText2Key<float>(*props, "Text Glyph Scale", this, &T::SetGlyphScale);
    BindText2Key<float>(*props, "Text Image Scale", this, &T::SetImageScale);
    BindText2Key<Vector3>(*props, "Text Scale Non-Proportional", this, &T::SetScaleNonProportional);
    BindText2Key<EnumTextOrientationType>(*props, "Text Orientation", this, &T::SetOrientation);
    BindText2Key<bool>(*props, "Text Background", this, &T::SetBackground);
    BindText2Key<Color>(*props, "Text Background Color", this, &T::SetBackgroundColor);
    BindText2Key<float>(*props, "Text Min Width", this, &T::SetMinWidth);
    BindText2Key<float>(*props, "Text Min Height", this, &T::SetMinHeight);
    BindText2Key<float>(*props, "Text Extrude X", this, &T::SetExtrudeX);
    BindText2Key<float>(*props, "Text Extrude Y", this, &T::SetExtrudeY);
    BindText2Key<Vector3>(*props, "Text Offset", this, &T::SetOffset);
    BindText2Key<bool>(*props, "Text Confine", this, &T::SetConfine);
    BindText2Key<Vector2>(*props, "Text Reference Screen Size", this, &T::SetReferenceScreenSize);
    BindText2Key<float>(*props, "Text Playback Speed", this, &T::SetPlaybackSpeed);
    BindText2Key<float>(*props, "Text Percent To Display", this, &T::SetPercentToDisplay);
    BindText2Key<int32_t>(*props, "Text Render Layer", this, &T::SetTextRenderLayer);
    BindText2Key<float>(*props, "Text Distance Field Smoothness", this, &T::SetDistanceFieldSmoothness);
    BindText2Key<float>(*props, "Text Alpha Multiply", this, &T::SetAlphaMultiply);
    BindText2Key<float>(*props, "Text Background Alpha Multiply", this, &T::SetBackgroundAlphaMultiply);
    BindText2Key<float>(*props, "Text Pixels Per World Unit", this, &T::SetPixelsPerWorldUnit);
    BindText2Key<bool>(*props, "Text Depth Test", this, &T::SetDepthTest);
    BindText2Key<bool>(*props, "Text Double Sided", this, &T::SetDoubleSided);
    BindText2Key<bool>(*props, "Text Render After Post-Effects", this, &T::SetRenderAfterPostEffects);
    BindText2Key<bool>(*props, "Text Right To Left", this, &T::SetRightToLeftKey);
    props->CallAllCallbacks(static_cast<const void*>(this));
}

// ---- key callbacks ------------------------------------------------------------------------------

void RenderObject_Text2::SetVisible(const bool& visible)
{
    SetCategoryFlag(kCategoryVisible, visible);
}

void RenderObject_Text2::SetTextString(const String& text)
{
    if (text == mLayout.mText)
        return;
    mLayout.SetText(text);
    mLayout.Invalidate();
    mCurPage = 0;
    mbDirty = true;
}

void RenderObject_Text2::SetDialogFile(const Handle<Dlg>& dialog)
{
    if (mLayout.SetDialog(dialog))
        mbDirty = true;
}

void RenderObject_Text2::SetDialogNodeName(const String& name)
{
    if (mLayout.SetDialogNodeName(name))
        mbDirty = true;
}

void RenderObject_Text2::SetFont(const Handle<Font>& font)
{
    if (mLayout.SetFont(font))
        mbDirty = true;
}

void RenderObject_Text2::SetKerning(const float& kerning)
{
    if (!KeyValueDiffers(kerning, mLayout.mKerning))
        return;
    mLayout.SetKerning(kerning);
    InvalidateLayout();
}

void RenderObject_Text2::SetLeadingKey(const float& leading)
{
    if (KeyValueDiffers(leading, mLeading))
    {
        mLeading = leading;
        mbDirty = true;
    }
    if (!KeyValueDiffers(leading, mLayout.mLeading))
        return;
    mLayout.SetLeading(leading);
    InvalidateLayout();
}

void RenderObject_Text2::SetSkew(const float& skew)
{
    if (!KeyValueDiffers(skew, mLayout.mSkew))
        return;
    mLayout.SetSkew(skew);
    InvalidateLayout();
}

void RenderObject_Text2::SetWidth(const float& width)
{
    const float layoutWidth = width * 100.0f;
    if (!KeyValueDiffers(layoutWidth, mLayout.mWidth))
        return;
    mLayout.SetWidth(layoutWidth);
    InvalidateLayout();
}

void RenderObject_Text2::SetMaxLines(const int32_t& lines)
{
    if (lines == mLayout.mMaxLines)
        return;
    mLayout.SetMaxLines(lines);
    InvalidateLayout();
}

void RenderObject_Text2::SetColor(const Color& color)
{
    mColor = color;
    if (!KeyValueDiffers(color, mLayout.mColor))
        return;
    mLayout.SetColor(color);
    InvalidateLayout();
}

void RenderObject_Text2::SetImageColor(const Color& color)
{
    if (!KeyValueDiffers(color, mLayout.mImageColor))
        return;
    mLayout.SetImageColor(color);
    InvalidateLayout();
}

void RenderObject_Text2::SetShadowColor(const Color& color)
{
    if (!KeyValueDiffers(color, mLayout.mShadowColor))
        return;
    mLayout.SetShadowColor(color);
    InvalidateLayout();
}

void RenderObject_Text2::SetShadowHeight(const float& height)
{
    // A shadow lower than a tenth of a unit would not show: none is made.
    const float used = height < 0.1f ? 0.0f : height;
    if (!KeyValueDiffers(used, mLayout.mShadowHeight))
        return;
    mLayout.SetShadowHeight(used);
    InvalidateLayout();
}

void RenderObject_Text2::SetAlignmentHorizontal(const EnumHTextAlignmentType& alignment)
{
    static constexpr uint32_t kBits[3] = {kAlignLeft, kAlignCentred, kAlignRight};
    const int32_t value = alignment.mVal;
    const bool known = value >= 1 && value <= 3;
    const uint32_t bit = known ? kBits[value - 1] : 0u;
    if ((mFlags & kAlignHorizontalBits) == bit)
        return;
    SetText2FlagInGroup(mFlags, kAlignHorizontalBits, bit);
    mbDirty = true;
    const int32_t layoutAlignment = known ? value - 1 : Text2Layout::eAlign_None;
    if (layoutAlignment != mLayout.mAlignment)
    {
        mLayout.SetAlignment(layoutAlignment);
        mLayout.Invalidate();
    }
}

void RenderObject_Text2::SetAlignmentVertical(const EnumVTextAlignmentType& alignment)
{
    static constexpr uint32_t kBits[3] = {kAlignTop, kAlignMiddle, kAlignBottom};
    const int32_t value = alignment.mVal;
    const uint32_t bit = value >= 1 && value <= 3 ? kBits[value - 1] : 0u;
    if (SetText2FlagInGroup(mFlags, kAlignVerticalBits, bit))
        mbDirty = true;
}

void RenderObject_Text2::SetGlyphScale(const float& scale)
{
    if (!KeyValueDiffers(scale, mLayout.mGlyphScale))
        return;
    mLayout.SetGlyphScale(scale);
    InvalidateLayout();
}

void RenderObject_Text2::SetImageScale(const float& scale)
{
    if (!KeyValueDiffers(scale, mLayout.mImageScale))
        return;
    mLayout.SetImageScale(scale);
    InvalidateLayout();
}

void RenderObject_Text2::SetOrientation(const EnumTextOrientationType& orientation)
{
    const uint32_t bit = orientation.mVal == 1   ? kOrientWorldZ
                         : orientation.mVal == 2 ? kOrientWorldXYZ
                                                 : kOrientScreen;
    SetText2FlagInGroup(mFlags, kOrientationBits, bit);
}

void RenderObject_Text2::SetBackground(const bool& on)
{
    if (SetText2FlagInGroup(mFlags, kBackground, on ? kBackground : 0u))
        mbDirty = true;
}

void RenderObject_Text2::SetMinWidth(const float& width)
{
    mMinWidth = width * 100.0f;
    mbDirty = true;
}

void RenderObject_Text2::SetMinHeight(const float& height)
{
    mMinHeight = height * 100.0f;
    mbDirty = true;
}

void RenderObject_Text2::SetExtrudeX(const float& extrude)
{
    const float used = extrude > 0.0f ? extrude : 0.0f;
    if (KeyValueDiffers(used, mExtrudeX))
    {
        mExtrudeX = used;
        mbDirty = true;
    }
}

void RenderObject_Text2::SetExtrudeY(const float& extrude)
{
    const float used = extrude > 0.0f ? extrude : 0.0f;
    if (KeyValueDiffers(used, mExtrudeY))
    {
        mExtrudeY = used;
        mbDirty = true;
    }
}

void RenderObject_Text2::SetConfine(const bool& on)
{
    SetText2FlagInGroup(mFlags, kConfine, on ? kConfine : 0u);
}

// ---- operations ---------------------------------------------------------------------------------

void RenderObject_Text2::InvalidateLayout()
{
    mbDirty = true;
    mLayout.Invalidate();
}

void RenderObject_Text2::SetRightToLeft(bool rightToLeft)
{
    if (rightToLeft == mLayout.mbRightToLeft)
        return;
    mLayout.SetRightToLeft(rightToLeft);
    InvalidateLayout();
}

void RenderObject_Text2::SetPlaybackController(PlaybackController* controller)
{
    mpController = controller;
}

int32_t RenderObject_Text2::GetNumPages()
{
    return mLayout.GetNumPages();
}

float RenderObject_Text2::GetRevealFraction() const
{
    float fraction = 1.0f;
    if (mPercentToDisplay < 1.0f)
        fraction = mPercentToDisplay + 0.000001f;
    else if (const PlaybackController* controller = mpController.Get();
             controller != nullptr && controller->mLength > kRevealLead)
        // The time in force: a line's controller follows its chore's time, its own stays 0.
        fraction = controller->mEffectiveTime / (controller->mLength - kRevealLead);
    return std::clamp(fraction, 0.0f, 1.0f);
}

int32_t RenderObject_Text2::GetPageAtControllerTime()
{
    if (mpController.Get() == nullptr)
        return 0;
    return mLayout.GetPageAtFraction(GetRevealFraction());
}

void RenderObject_Text2::SetCurPage(int32_t page)
{
    if (page == mCurPage)
        return;
    const int32_t pages = mLayout.GetNumPages();
    if (page < 0 || page > pages - 1)
        return;
    mCurPage = page;
    mbDirty = true;
}

bool RenderObject_Text2::AdvancePage()
{
    PlaybackController* controller = mpController.Get();
    if (controller == nullptr)
        return false;
    // The page start is a share of the whole controller, not of its length less the lead.
    const float start = mLayout.GetPageStartFraction(mCurPage + 1);
    const float delta = controller->mLength * start - controller->mEffectiveTime;
    PlaybackController* root = controller->GetRoot();
    if (root == nullptr)
        root = controller;
    root->SetTime(std::min(root->mTime + delta, root->mLength));
    root->mFlags.Set(PlaybackController::eController_TimeJumped);
    controller->mFlags.Set(PlaybackController::eController_PageAdvanced);
    return true;
}

int32_t RenderObject_Text2::GetNumLines()
{
    return mLayout.GetNumLines();
}

int32_t RenderObject_Text2::GetNumLines(const String& text)
{
    return mLayout.GetNumLines(text);
}

void RenderObject_Text2::GetLines(DCArray<String>& out)
{
    mLayout.GetLines(out);
}

void RenderObject_Text2::GetLines(const String& text, DCArray<String>& out)
{
    mLayout.GetLines(text, out);
}

bool RenderObject_Text2::NeedsBuild()
{
    if (mbDirty)
        return true;
    // A text without pages answers "no page"; its build stores page 0, so that is what it is
    // compared as (else such a text would be built again every frame).
    return std::max(GetPageAtControllerTime(), 0) != mCurPage;
}

void RenderObject_Text2::BuildPage()
{
    mCurPage = mpController.Get() != nullptr ? std::max(GetPageAtControllerTime(), 0) : 0;
    Text2GeometrySettings settings;
    settings.mPage = mCurPage;
    settings.mFlags = mFlags;
    settings.mMinWidth = mMinWidth;
    settings.mMinHeight = mMinHeight;
    settings.mExtrudeX = mExtrudeX;
    settings.mExtrudeY = mExtrudeY;
    settings.mbLeadingFix = RenderPrefs::GetTextLeadingFix();
    mpGeometry.reset(); // its chunks stop watching their textures before the new ones start
    mpGeometry = BuildGeometry(mLayout, settings, this);
    if (mpGeometry != nullptr)
    {
        mExtentsMin = mpGeometry->mExtentsMin;
        mExtentsMax = mpGeometry->mExtentsMax;
    }
    // The engine's frame number, the clock "TextRefreshRenderedText" sets the refresh frame from: a
    // build stamped by another counter could stay ahead of every refresh, or behind it for good.
    mLastBuildFrame = FrameTimer::GetFrameNumber();
    mbDirty = false;
    ++mBuildCount;
}

void RenderObject_Text2::GetExtents(Vector2& outMin, Vector2& outMax)
{
    if (NeedsBuild())
        BuildPage();
    float sx = mScale * mScaleNonProportional.x;
    float sy = mScale * mScaleNonProportional.y;
    if ((mFlags & kOrientWorldXYZ) != 0)
    {
        sx /= mPixelsPerWorldUnit;
        sy /= mPixelsPerWorldUnit;
    }
    outMin = Vector2(sx * mExtentsMin.x, sy * mExtentsMin.y);
    outMax = Vector2(sx * mExtentsMax.x, sy * mExtentsMax.y);
}

void RenderObject_Text2::MeasureText(const String& text, Vector2& outMin, Vector2& outMax)
{
    const int32_t page = mCurPage;
    const TextSwapState previous = mLayout.SwapInText(text);
    mbDirty = true;
    GetExtents(outMin, outMax);
    mLayout.SetDialog(previous.mhDialog);
    if (!(mLayout.mText == previous.mText))
    {
        mLayout.SetText(previous.mText);
        mLayout.Invalidate();
    }
    mCurPage = page;
    mbDirty = true;
}

void RenderObject_Text2::OnGeometryTextureReleased()
{
    mbDirty = true;
}

bool RenderObject_Text2::PrepareFrame(RenderFrameContext&)
{
    if (NeedsBuild())
        BuildPage();
    return true;
}
