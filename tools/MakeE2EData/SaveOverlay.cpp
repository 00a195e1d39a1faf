// The sample game's save indicator "e2e_save.overlay": a background (the cursor's white image) and
// one text object, "Saving", in "default.font" near the bottom-left corner. Shown without fade while
// a save is written, it never owns the screen fade, so only its text draws over the game; the
// shortest display time keeps it up for a few frames past the save (a save and the load after it
// take a handful of frames), and it goes down well before the life that saved ends.

#include "SaveOverlay.h"

#include "address/ResourceConcreteLocation.h"
#include "meta/MetaOperations.h"
#include "render/Font.h"
#include "render/QXOverlayData.h"
#include "render/QXTexture.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"

namespace
{
constexpr const char* kSaveOverlayFile = "e2e_save.overlay";
constexpr float kSaveOverlayMinDisplaySeconds = 0.4f;
} // namespace

bool WriteSaveOverlay(const Ptr<ResourceConcreteLocation>& location)
{
    QXOverlayData overlay;
    overlay.mName = "e2e_save";
    overlay.mParams.mhBackgroundTexture = Handle<QXTexture>::HandleFromName(Symbol("e2e_cursor.d3dtx"));
    overlay.mParams.mMinDisplayTime = kSaveOverlayMinDisplaySeconds;
    QXOverlayObjectData_Text* text = overlay.mTextObjects.AddDefault();
    if (text == nullptr)
        return false;
    text->mName = Symbol("E2ESaveText");
    text->mParams.mhFont = Handle<Font>::HandleFromName(Symbol("default.font"));
    text->mParams.mText = "Saving";
    text->mParams.mInitialPosition = Vector2(0.05f, 0.85f);

    Ptr<DataStream> stream = location->Create(String(kSaveOverlayFile), ResourceOpenMode::Write);
    if (!stream)
        return false;
    MetaStream meta;
    if (!meta.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()))
        return false;
    const bool written =
        MetaSerializeObject(&meta, &overlay, GetMetaClassDescription<QXOverlayData>()) == eMetaOp_Succeed;
    return meta.Close() > 0 && written;
}
