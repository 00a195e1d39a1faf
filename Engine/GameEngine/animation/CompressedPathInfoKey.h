#pragma once

// One key of a path-following agent's focus: the agent and bone it turns toward, an offset from
// them, and how strongly the turn is damped. The path blocking value (animation/
// CompressedPathBlockingValue.h) keeps a track of them and names the key type as its member
// CompressedPathBlockingValue::CompressedPathInfoKey, the name it is stored under; the key stands
// apart so that the key rules and the track instantiations need not see the value class.

#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

struct CompressedPathInfoKey
{
    static constexpr float kDefaultDamping = 12.5f;

    Symbol mFocusAgentName;
    Symbol mFocusAgentBoneName;
    Vector3 mFocusAgentOffset{0.0f, 0.0f, 0.0f};
    float mfDampingFactor = kDefaultDamping;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedPathInfoKey>)
{
    return "CompressedPathBlockingValue::CompressedPathInfoKey";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedPathInfoKey>();
