#pragma once

// RenderObject_Text2: the "Text2" agent module's object, a markup text shown for one agent on the
// screen, in the screen plane with depth, or flat in the world. Every look of it comes from the
// agent's keys: one change callback per key copies the value in and marks the layout (the lines and
// pages, Text2Layout) or the built page (mbDirty) out of date. A playback controller, when one is
// attached (subtitles attach theirs), reveals the text over its time and turns the pages.
//
// Main thread only: key callbacks run from the property-set change propagation, the set-up from
// the agents' module set-up, the frame preparation while the frame is built. The controller's count
// is changed atomically by Ptr, since controllers are shared with the playback code.

#include "containers/DCArray.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/EnumWrapperTables.h"
#include "meta/TextAlignmentTypes.h"
#include "render/Font.h"
#include "resources/Handle.h"
#include "scene/render/RenderObjectInterface.h"
#include "text/Text2Geometry.h"
#include "text/Text2Layout.h"

#include <cstdint>
#include <memory>

class Agent;
class Camera;
class Dlg;
class PlaybackController;

class RenderObject_Text2 : public RenderObjectBase_PerView, private TextGeometry::IDeletedCallback
{
public:
    // Bits of mFlags: one of each group at most.
    static constexpr uint32_t kAlignLeft = 0x1;
    static constexpr uint32_t kAlignCentred = 0x2;
    static constexpr uint32_t kAlignRight = 0x4;
    static constexpr uint32_t kAlignHorizontalBits = 0x7;
    static constexpr uint32_t kAlignTop = 0x8;
    static constexpr uint32_t kAlignMiddle = 0x10;
    static constexpr uint32_t kAlignBottom = 0x20;
    static constexpr uint32_t kAlignVerticalBits = 0x38;
    static constexpr uint32_t kBackground = 0x80;
    static constexpr uint32_t kConfine = 0x200;
    static constexpr uint32_t kOrientScreen = 0x400;
    static constexpr uint32_t kOrientWorldZ = 0x800;
    static constexpr uint32_t kOrientWorldXYZ = 0x1000;
    static constexpr uint32_t kOrientationBits = 0x1C00;
    // The whole text stands this long before the controller's end.
    static constexpr float kRevealLead = 0.75f;

    explicit RenderObject_Text2(Scene* pScene = nullptr);
    // Removes every callback of this object from the agent's property set and lets go of the
    // controller and the agent; the base leaves the scene's list.
    ~RenderObject_Text2() override;

    // Holds the agent, takes its name, binds one callback per key of the agent's property set and
    // fires them all once, so the object starts with the agent's values.
    void Attach(Agent* pAgent);

    // ---- key callbacks --------------------------------------------------------------------------
    void SetVisible(const bool& visible);
    void SetTextString(const String& text);
    void SetDialogFile(const Handle<Dlg>& dialog);
    void SetDialogNodeName(const String& name);
    void SetFont(const Handle<Font>& font);
    void SetKerning(const float& kerning);
    void SetLeadingKey(const float& leading);
    void SetSkew(const float& skew);
    void SetWidth(const float& width);
    void SetMaxLines(const int32_t& lines);
    void SetColor(const Color& color);
    void SetImageColor(const Color& color);
    void SetShadowColor(const Color& color);
    void SetShadowHeight(const float& height);
    void SetAlignmentHorizontal(const EnumHTextAlignmentType& alignment);
    void SetAlignmentVertical(const EnumVTextAlignmentType& alignment);
    void SetScale(const float& scale) { mScale = scale; }
    void SetGlyphScale(const float& scale);
    void SetImageScale(const float& scale);
    void SetScaleNonProportional(const Vector3& scale) { mScaleNonProportional = scale; }
    void SetOrientation(const EnumTextOrientationType& orientation);
    void SetBackground(const bool& on);
    void SetBackgroundColor(const Color& color) { mBackgroundColor = color; }
    void SetMinWidth(const float& width);
    void SetMinHeight(const float& height);
    void SetExtrudeX(const float& extrude);
    void SetExtrudeY(const float& extrude);
    void SetOffset(const Vector3& offset) { mOffset = offset; }
    void SetConfine(const bool& on);
    void SetReferenceScreenSize(const Vector2& size) { mReferenceScreenSize = size; }
    void SetPlaybackSpeed(const float& speed) { mPlaybackSpeed = speed; }
    void SetPercentToDisplay(const float& percent) { mPercentToDisplay = percent; }
    void SetTextRenderLayer(const int32_t& layer) { SetRenderLayer(layer); }
    void SetDistanceFieldSmoothness(const float& smoothness) { mDistanceFieldSmoothness = smoothness; }
    void SetAlphaMultiply(const float& alpha) { mAlphaMultiply = alpha; }
    void SetBackgroundAlphaMultiply(const float& alpha) { mBackgroundAlphaMultiply = alpha; }
    void SetPixelsPerWorldUnit(const float& pixels) { mPixelsPerWorldUnit = pixels; }
    void SetDepthTest(const bool& on) { mbDepthTest = on; }
    void SetDoubleSided(const bool& on) { mbDoubleSided = on; }
    void SetRenderAfterPostEffects(const bool& on) { mbRenderAfterPostEffects = on; }
    void SetRightToLeftKey(const bool& rightToLeft) { SetRightToLeft(rightToLeft); }

    // ---- operations of scripts, subtitles and the scene -----------------------------------------
    void InvalidateLayout();
    void MarkDirty() { mbDirty = true; }
    // Forces a new layout when it differs from the layout's flag (the layout follows the game
    // language's direction at its next rebuild).
    void SetRightToLeft(bool rightToLeft);
    // Holds the controller (null lets go of it).
    void SetPlaybackController(PlaybackController* controller);
    PlaybackController* GetPlaybackController() const { return mpController.Get(); }
    int32_t GetNumPages();
    // 0 without a controller; else the layout's page at the reveal fraction (-2 without pages).
    int32_t GetPageAtControllerTime();
    // Ignored unless 0 <= page <= page count - 1.
    void SetCurPage(int32_t page);
    int32_t GetCurPage() const { return mCurPage; }
    // Moves the controller's root to the start of the next page; false without a controller.
    bool AdvancePage();
    int32_t GetNumLines();
    int32_t GetNumLines(const String& text);
    void GetLines(DCArray<String>& out);
    void GetLines(const String& text, DCArray<String>& out);
    // The current page's rectangle, scaled (and in world units for "WorldXYZ").
    void GetExtents(Vector2& outMin, Vector2& outMax);
    // The rectangle of another text; the object's text, dialog and page are left as they were and
    // the next frame builds the object's own text again.
    void MeasureText(const String& text, Vector2& outMin, Vector2& outMax);
    // The share of the text revealed, in [0, 1].
    float GetRevealFraction() const;
    // Whether the page must be built: dirty, or the controller's page (no page counting as page 0)
    // is not the one built.
    bool NeedsBuild();

    bool PrepareFrame(RenderFrameContext& context) override;
    // Draws the current page into a scene camera's view (RenderObject_Text2Draw.cpp): built again
    // when out of date, placed, revealed up to the controller's time.
    void RenderForView(RenderView& view) override;
    // Where the text stands in the view, at what turn and scale, and the camera it is seen through:
    // the view's own for "WorldXYZ", else one on the view's heap looking at the virtual screen.
    // False when it is not drawn in this view (outside the camera's view or the virtual screen, or
    // no camera or agent to place it by).
    bool ComputePlacement(RenderView& view, Vector3& outPosition, Quaternion& outRotation, Vector3& outScale,
                          Camera*& outCamera);
    MetaClassDescription* GetMetaClassDescription() const override;

    Ptr<Agent> mpAgent;
    float mLeading = 1.0f;
    float mAlphaMultiply = 1.0f;
    float mBackgroundAlphaMultiply = 1.0f;
    float mMinWidth = 0.0f;
    float mMinHeight = 0.0f;
    float mExtrudeX = 20.0f;
    float mExtrudeY = 20.0f;
    Vector3 mOffset{0.0f, 0.0f, 0.0f};
    float mPercentToDisplay = 1.0f;
    float mPlaybackSpeed = 1.0f;
    float mDistanceFieldSmoothness = 0.0f;
    float mScale = 1.0f;
    Vector3 mScaleNonProportional{1.0f, 1.0f, 1.0f};
    Color mColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color mBackgroundColor{0.5f, 0.0f, 0.0f, 1.0f};
    Vector2 mReferenceScreenSize{800.0f, 450.0f};
    uint32_t mFlags = 0;
    float mPixelsPerWorldUnit = 100.0f;
    bool mbDepthTest = false;
    bool mbDoubleSided = true;
    bool mbRenderAfterPostEffects = false;
    int32_t mLastBuildFrame = -1;
    Ptr<PlaybackController> mpController;
    int32_t mCurPage = 0;
    bool mbDirty = false;
    Text2Layout mLayout;
    // The current page's rectangle in layout units, as its last build left it.
    Vector2 mExtentsMin{0.0f, 0.0f};
    Vector2 mExtentsMax{0.0f, 0.0f};
    // How many times the page was built (figures for tests and the frame statistics).
    int32_t mBuildCount = 0;
    // The current page's quads and background, as its last build made them.
    std::unique_ptr<TextGeometryGroup> mpGeometry;

private:
    // A page build: the page to show (the controller's, or 0 without one), its geometry and
    // extents, the frame it was built in, and the dirty mark cleared.
    void BuildPage();
    // A texture the geometry draws with went: the page is built again at its next use.
    void OnGeometryTextureReleased() override;
};

// Markup texts built before this frame build their page again at their next draw (scripts move it to
// the current frame to refresh every shown text). Process-wide, main thread only; -1 until set.
int32_t GetText2RefreshFrame();
void SetText2RefreshFrame(int32_t frame);

constexpr const char* MetaTypeNameOf(MetaTypeTag<RenderObject_Text2>)
{
    return "RenderObject_Text2";
}
template <>
MetaClassDescription* GetMetaClassDescription<RenderObject_Text2>();
