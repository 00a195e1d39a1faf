#pragma once

// RenderObject_Text: the "Text" agent module's object, a block of plain text drawn with a bitmap
// font at the agent's screen position, facing the screen. It wraps against a width, breaks into
// pages of a limited number of lines, may sit on a background frame with a drop shadow, and is
// revealed character by character by a playback controller. What it shows is the agent's "Text
// String" key or a line taken from a dialog (ResolveText, LegacyTextDialog.cpp). Every key of the
// agent's property set has a callback that copies its value in; the layout is LegacyTextLayout's,
// the quads and draws LegacyTextGeometry.cpp's.
//
// Main thread only: key callbacks run from the property-set change propagation, the set-up from
// the scene's agent creation, the geometry while the frame is built. The controller's count is
// changed atomically by Ptr, since controllers are shared.

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/TextAlignmentTypes.h"
#include "render/Font.h"
#include "render/QXGFXVertexState.h"
#include "resources/Handle.h"
#include "scene/render/RenderObjectInterface.h"
#include "text/LegacyTextLayout.h"

#include <cstdint>
#include <vector>

class Agent;
class DialogResource;
class Dlg;
class PlaybackController;
class PropertySet;
class ResourceConcreteLocation;
struct RenderView;

class RenderObject_Text : public RenderObjectInterface
{
public:
    // The glyph vertex (x, y, z, u, v) of vertex format 9, four per quad: top-left, bottom-left,
    // bottom-right, top-right.
    struct GlyphVertex
    {
        float x, y, z, u, v;
    };
    // The frame vertex (x, y) of vertex format 1, twelve for the background.
    struct FrameVertex
    {
        float x, y;
    };
    static constexpr int32_t kMaxTexturePages = 4;

    explicit RenderObject_Text(Scene* pScene = nullptr);
    // Removes every callback of this object from the agent's property set.
    ~RenderObject_Text() override;

    // Holds the agent, takes its name, binds one callback per key of the agent's property set and
    // fires them all once.
    void SetAgent(Agent* pAgent);

    // ---- key callbacks --------------------------------------------------------------------------
    void SetVisible(const bool& visible);
    void SetColor(const Color& color);
    void SetFont(const Handle<Font>& font);
    void SetScale(const float& scale) { mScale = scale; }
    void SetScaleNonProportional(const Vector3& scale) { mScaleNonProportional = scale; }
    void SetKerning(const float& kerning);
    void SetLeading(const float& leading);
    void SetSkew(const float& skew);
    void SetTextString(const String& text);
    void SetAlignmentHorizontal(const EnumHTextAlignmentType& alignment);
    void SetAlignmentVertical(const EnumVTextAlignmentType& alignment);
    void SetBackground(const bool& on);
    void SetBackgroundColor(const Color& color);
    void SetShadowColor(const Color& color);
    void SetShadowHeight(const float& height);
    void SetWidth(const float& width);
    void SetMinWidth(const float& width);
    void SetMinHeight(const float& height);
    void SetExtrudeX(const float& extrude);
    void SetExtrudeY(const float& extrude);
    void SetOffset(const Vector3& offset) { mOffset = offset; }
    void SetConfine(const bool& on);
    void SetReferenceScreenSize(const Vector2& size) { mReferenceScreenSize = size; }
    void SetMaxLines(const int32_t& lines);
    void SetPlaybackSpeed(const float& speed) { mLayout.mPlaybackSpeed = speed; }
    void SetPercentToDisplay(const float& percent) { mLayout.mPercentToDisplay = percent; }
    void SetTextRenderLayer(const int32_t& layer) { SetRenderLayer(layer); }
    void SetDialogFile(const Handle<DialogResource>& dialog);
    void SetDialogTextName(const String& name);
    void SetDlgFile(const Handle<Dlg>& dlg);
    void SetDlgNodeName(const String& name);
    void SetWorldSpaceZ(const bool& on) { mbWorldSpaceZ = on; }
    void SetTextAlphaScale(const float& scale) { mTextAlphaScale = scale; }
    void SetBackgroundAlphaScale(const float& scale) { mBackgroundAlphaScale = scale; }

    // ---- operations of scripts and subtitles ----------------------------------------------------
    // The text to show: the dialog line when one resolves and is not empty, else "Text String". The
    // dialog keys are resolved again only after one of them changed.
    const String& ResolveText();
    // The loaded font, or null (the measures below then answer 0, no lines and one empty page).
    const Font* GetFont() const;
    int32_t GetNumPages();
    int32_t GetCurPage() const { return mLayout.mCurPage; }
    // Ignored unless 0 <= page <= the page table's length - 2 and different from the current one.
    void SetCurPage(int32_t page);
    int32_t GetPageAtControllerTime();
    bool AdvancePage();
    // The width of the first line of the shown or the given text, in font units.
    float GetWidth();
    float GetWidth(const String& text);
    // The block offset of the shown or the given text (one line height, negative, for one line; 0
    // for two lines): what the vertical placement uses, not the height of the block.
    float GetHeight();
    float GetHeight(const String& text);
    float GetLineHeight() const;
    int32_t GetLines(std::vector<String>& lines);
    int32_t GetNumLines();
    int32_t GetNumLines(const String& text);
    // Holds the controller (null lets go of it).
    void SetPlaybackController(PlaybackController* controller);
    PlaybackController* GetPlaybackController() const { return mpController.Get(); }

    // ---- geometry (LegacyTextGeometry.cpp) ------------------------------------------------------
    // Rebuilds the page table, the current page's quads (one pass per texture page, each page's
    // quads contiguous) and the background frame for the frame number.
    void BuildGeometry(int32_t frame, const String& text);
    // Whether the next draw rebuilds: dirty layout, a page change by the controller's time, or a
    // refresh request newer than the last build.
    bool NeedsBuild(const String& text);

    // ---- drawing (LegacyTextDraw.cpp) ---------------------------------------------------------
    // Draws into every view of the list, in order, unless hidden, without a font or a window, or
    // fully transparent without a background; then the dirty word is cleared.
    void Render(const RenderViewChain& views, uint64_t* pVisibility, const RenderContext& context) override;
    // The glyphs and the frame in the view's alpha pass (pass type 6), rebuilding the geometry first
    // when NeedsBuild says so. Nothing without the pass, a window, the programs or anything to show.
    void DrawInView(RenderView& view);

    // ---- the "Text" agent module (LegacyTextModule.cpp) -----------------------------------------
    // Writes "module_text.prop" with its 36 keys' defaults, in key order.
    static bool CreateModuleProps(const Ptr<ResourceConcreteLocation>& location);
    // For an agent inheriting the module's set and holding no text object yet: a text object of the
    // agent's scene bound to the agent, in the agent's node objects under the empty name.
    static RenderObject_Text* OnSetupAgent(Agent* pAgent, const Handle<PropertySet>& moduleProps);
    static RenderObject_Text* Find(Agent* pAgent);

    MetaClassDescription* GetMetaClassDescription() const override;

    Ptr<Agent> mpAgent;
    Handle<Font> mhFont;
    Handle<DialogResource> mhDialogResource;
    String mDialogTextName;
    Handle<Dlg> mhDlg;
    String mDlgNodeName;
    String mDialogText;
    String mTextValue;
    bool mbDialogTextDirty = false;
    bool mbDraw = true;
    float mScale = 1.0f;
    Vector3 mScaleNonProportional{1.0f, 1.0f, 1.0f};
    float mSkew = 0.0f;
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    float mShadowHeight = 2.0f;
    int32_t mLayoutFrame = -1;
    float mMinWidth = 0.0f;
    float mMinHeight = 0.0f;
    float mExtrudeX = 20.0f;
    float mExtrudeY = 20.0f;
    Vector3 mOffset{0.0f, 0.0f, 0.0f};
    Color mBackgroundColor{0.5f, 0.0f, 0.0f, 1.0f};
    Color mShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
    float mTextAlphaScale = 1.0f;
    float mBackgroundAlphaScale = 1.0f;
    Vector2 mReferenceScreenSize{800.0f, 450.0f};
    Ptr<PlaybackController> mpController;
    bool mbWorldSpaceZ = false;
    // Flags, wrap width, line limit, pages, reveal settings and the current page.
    LegacyTextLayout mLayout;

    // Built geometry: left, bottom, right, top in font units (extrusion included).
    float mBounds[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t mGlyphVertexCount = 0;
    // Per texture page 0-3: the index count written for pages 0 to that page.
    int32_t mPageIndexEnds[kMaxTexturePages] = {0, 0, 0, 0};
    std::vector<GlyphVertex> mGlyphVertices;
    FrameVertex mFrameVertices[12] = {};
    bool mbHasFrame = false;
    // The vertex states the draws read (made on the first upload, kept for the object's life) and
    // whether the last build's vertices still wait for their upload.
    Ptr<QXGFXVertexState> mpGlyphVertexState;
    Ptr<QXGFXVertexState> mpFrameVertexState;
    bool mbVerticesPending = true;

private:
    void MarkLayoutDirty() { mLayout.mbLayoutDirty = true; }
    void MarkDialogDirty()
    {
        mbDialogTextDirty = true;
        mLayout.mbLayoutDirty = true;
    }
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderObject_Text>)
{
    return "RenderObject_Text";
}
// "mFlags", "mpAgent", "mhFont", "mbDraw", "mTextValue", "mScale", "mScaleNonProportional", "mColor",
// "mShadowColor", "mbWorldSpaceZ", "mTextAlphaScale", "mBackgroundAlphaScale".
template <>
MetaClassDescription* GetMetaClassDescription<RenderObject_Text>();
