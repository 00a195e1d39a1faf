#pragma once

// A playable clip that is either an animation or a chore. It keeps both handles and prefers the
// animation whenever the animation can be had; users decide by its answers whether to play an
// animation or start a chore.

#include "address/ResourceAddress.h"
#include "address/ResourceAddressString.h"
#include "animation/Animation.h"
#include "chore/Chore.h"
#include "resources/Handle.h"

class AnimOrChore
{
public:
    AnimOrChore() = default;
    // A copy of a locked value takes locks of its own.
    AnimOrChore(const AnimOrChore& other);
    AnimOrChore& operator=(const AnimOrChore& other);
    ~AnimOrChore() { Clear(); }

    // Releases the locks of a locked value, then both handles.
    void Clear();
    // One lock count on each non-empty handle's record; a second call does nothing.
    void Lock();
    // Empty both handles (releasing the locks of a locked value first), then set one.
    void SetAnimation(const Handle<Animation>& hAnimation);
    void SetChore(const Handle<Chore>& hChore);
    // The record of the address typed `pType` in the object cache: an Animation type sets the
    // animation, a Chore type the chore, anything else (or no type) leaves the value empty.
    void SetFromAddress(const ResourceAddress& address, MetaClassDescription* pType);
    // The type is the one registered for the extension of the resource name.
    void SetFromAddressString(const ResourceAddressString& address);

    float GetLength() const;
    // The animation's name, else the chore's; nothing is loaded.
    Symbol GetName() const;
    ResourceAddress GetResourceAddress() const;
    // The object of the active handle (the animation when its object can be had, else the chore).
    void* GetObject() const;
    MetaClassDescription* GetTypeDescription() const;
    HandleBase GetHandle() const;
    bool HasObject() const;
    // True when neither clip can be had: the value cannot be played.
    bool IsChore() const;
    // Requests a preload of the clip that would play: true when there is one.
    bool CanLoad(float priority) const;

    bool IsLocked() const { return mbLocked; }

    Handle<Animation> mhAnim;
    Handle<Chore> mhChore;
    bool mbLocked = false;

private:
    // The handle a load would pick: the animation when it has an object, is flagged loaded, or
    // is not flagged failed and exists at its location; else the chore.
    const HandleBase& PreloadCandidate() const;
    void Unlock();
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<AnimOrChore>)
{
    return "AnimOrChore";
}
template <>
MetaClassDescription* GetMetaClassDescription<AnimOrChore>();
