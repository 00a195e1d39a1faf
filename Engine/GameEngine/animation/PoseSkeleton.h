#pragma once

// What pose code reads of a skeleton: its joints (name, mirror bone, resource-group memberships),
// a serial number that tells skeletons apart while both exist (never 0, so 0 can mean "not bound"),
// and, for a skeleton derived from another, the index of each bone in the base skeleton. The
// skeleton resource implements it; pose values, compressed pose keys and the pose mixer bind their
// bone names to indices through it and rebind when the serial changes.

#include <cstdint>

#include "core/text/String.h"
#include "core/text/Symbol.h"

class PoseSkeleton
{
public:
    // The most bones a pose serves: the unit weight table has one weight per bone up to it.
    static constexpr int32_t kMaxBones = 512;

    PoseSkeleton() : mSerial(NextSerial()) {}
    PoseSkeleton(const PoseSkeleton&) : mSerial(NextSerial()) {}
    PoseSkeleton& operator=(const PoseSkeleton&) { return *this; }
    virtual ~PoseSkeleton() = default;

    virtual int32_t GetBoneCount() const = 0;
    virtual Symbol GetJointName(int32_t bone) const = 0;
    // The bone of the other side (itself for a centre bone); negative when it has none.
    virtual int32_t GetMirrorBoneIndex(int32_t bone) const = 0;
    // The bone's membership of the named resource group; false when it is not listed.
    virtual bool GetGroupMembership(int32_t bone, const String& group, float& membership) const = 0;
    // For each bone its index in the base skeleton (ascending); null when the skeleton has no base.
    virtual const int32_t* GetBaseIndices() const { return nullptr; }

    // The first bone whose joint name is `name`, -1 when none.
    int32_t FindEntryIndex(const Symbol& name) const;
    // The bone that a value of joint `name` writes: its mirror bone when mirrored; -1 when none.
    int32_t FindTargetBone(const Symbol& name, bool mirrored) const;

    uint32_t GetSerial() const { return mSerial; }
    // A reloaded skeleton is a new one for every cache that keyed on the old serial.
    void Renew() { mSerial = NextSerial(); }
    // The serial the next skeleton takes (tests of the wrap past the largest serial).
    static void RestartSerialsAt(uint32_t next);

protected:
    // A skeleton that is the same data under the same identity (a resource's copy) keeps its
    // source's serial, so indices cached against the source stay valid for it.
    void KeepSerialOf(const PoseSkeleton& other) { mSerial = other.mSerial; }

private:
    // A global counter that skips 0 when it wraps.
    static uint32_t NextSerial();

    uint32_t mSerial;
};
