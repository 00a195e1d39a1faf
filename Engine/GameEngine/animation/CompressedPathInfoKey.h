#pragma once

// One key of a path-following agent's focus: the agent and bone it turns toward, an offset from
// them, and how strongly the turn is damped. The key belongs to the path blocking value, which is
// not built yet: until it is, the enclosing class holds only this record.

#include "core/math/Vector3.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class CompressedPathBlockingValue
{
public:
    struct CompressedPathInfoKey
    {
        static constexpr float kDefaultDamping = 12.5f;

        Symbol mFocusAgentName;
        Symbol mFocusAgentBoneName;
        Vector3 mFocusAgentOffset{0.0f, 0.0f, 0.0f};
        float mfDampingFactor = kDefaultDamping;
    };
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CompressedPathBlockingValue::CompressedPathInfoKey>)
{
    return "CompressedPathBlockingValue::CompressedPathInfoKey";
}
template <>
MetaClassDescription* GetMetaClassDescription<CompressedPathBlockingValue::CompressedPathInfoKey>();
