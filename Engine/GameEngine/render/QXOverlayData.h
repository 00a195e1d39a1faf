#pragma once

// An overlay ("overlay" resource): a screen-filling layer drawn above the game view, such as a
// loading screen or the indicator shown while a game saves. It holds sprite objects (cells of a
// ParticleSprite sheet, drawn in order after the background), text objects (drawn after every
// sprite), and overlay-wide settings: a background texture, a chore whose agents animate the
// objects, the shortest time the overlay stays up and the duration of each step of its fade.

#include <cstdint>

#include "containers/DCArray.h"
#include "core/math/Vector2.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class Chore;
class Dlg;
class Font;
class MetaClassDescription;
class MetaMemberDescription;
class ParticleSprite;
class QXTexture;

struct QXOverlayParams
{
    Handle<QXTexture> mhBackgroundTexture;
    Handle<Chore> mhChore;
    float mMinDisplayTime = 0.0f; // seconds
    float mFadeTime = 0.5f;       // seconds, each step of the screen fade
};

struct QXOverlaySpriteParams
{
    // mFlags: the animation loops (otherwise it holds its last frame).
    static constexpr uint32_t eOverlaySprite_AnimationLoop = 1;

    Handle<ParticleSprite> mhSprite;
    Vector2 mInitialPosition = Vector2(0.0f, 0.0f); // top-left corner, in fractions of the back buffer
    Vector2 mSize = Vector2(1.0f, 1.0f);            // times the sheet's sprite size and the back buffer
    Symbol mAnimation;
    float mAnimationSpeed = 1.0f; // frames per second
    Flags mFlags;
};

struct QXOverlayObjectData_Sprite
{
    Symbol mName; // also the chore agent that animates it
    QXOverlaySpriteParams mParams;
};

struct QXOverlayTextParams
{
    Handle<Font> mhFont;
    Handle<Dlg> mhDlg;
    Symbol mDlgNodeName;
    String mText; // wins over the dialog when not empty
    Vector2 mInitialPosition = Vector2(0.0f, 0.0f);
};

struct QXOverlayObjectData_Text
{
    Symbol mName;
    QXOverlayTextParams mParams;
};

class QXOverlayData
{
public:
    // Meta operation 22 (set object name): the given text (a String) becomes mName; 1, or 0 without
    // an object or a text.
    static int32_t MetaOperation_SetObjectName(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                               void* pUserData);

    String mName;
    DCArray<QXOverlayObjectData_Sprite> mSpriteObjects;
    DCArray<QXOverlayObjectData_Text> mTextObjects;
    QXOverlayParams mParams;
};

#define QX_OVERLAY_TYPE_NAME(T)                          \
    constexpr const char* MetaTypeNameOf(MetaTypeTag<T>) \
    {                                                    \
        return #T;                                       \
    }                                                    \
    template <>                                          \
    MetaClassDescription* GetMetaClassDescription<T>();
QX_OVERLAY_TYPE_NAME(QXOverlayData)
QX_OVERLAY_TYPE_NAME(QXOverlayParams)
QX_OVERLAY_TYPE_NAME(QXOverlaySpriteParams)
QX_OVERLAY_TYPE_NAME(QXOverlayTextParams)
QX_OVERLAY_TYPE_NAME(QXOverlayObjectData_Sprite)
QX_OVERLAY_TYPE_NAME(QXOverlayObjectData_Text)
#undef QX_OVERLAY_TYPE_NAME
