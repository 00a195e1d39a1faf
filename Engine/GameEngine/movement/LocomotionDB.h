#pragma once

// LocomotionDB (resource extension "ldb"): the walking system's table of locomotion animations by
// name. Only the map is stored; the per-category pointer arrays are built empty and are the
// walking system's to fill.

#include <cstdint>

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class LocomotionDB
{
public:
    enum Category : int32_t
    {
        Category_None = -1,
        Category_Idle = 0,
        Category_Start = 1,
        Category_Move = 2,
        Category_Stop = 3,
        Category_Turn = 4,
        Category_TurnAndStart = 5,
        Category_MoveAndTurn = 6,
        Category_StopAndTurn = 7,
        Category_Unknown = 8,
        Category_Number = 9,
    };

    struct AnimationInfo
    {
        uint64_t mu64TimeStamp = 0;
        String mzName;
        int32_t meCategory = Category_Idle;
        float mfDuration = 0.0f;
        float mfStartSpeed = 0.0f;
        float mfEndSpeed = 0.0f;
        float mfTurnAngle = 0.0f;
        float mfMoveDistance = 0.0f;
        bool mbMoveStart = false;
        bool mbMoveStop = false;
        bool mbMove = false;
        bool mbTurnLeft = false;
        bool mbTurnRight = false;
        bool mbTurn = false;
    };

    Map<String, AnimationInfo> maAnimInfoList;
    DCArray<AnimationInfo*> mCategoryAnimations[Category_Number];
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LocomotionDB>)
{
    return "LocomotionDB";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LocomotionDB::AnimationInfo>)
{
    return "LocomotionDB::AnimationInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<LocomotionDB>();
template <>
MetaClassDescription* GetMetaClassDescription<LocomotionDB::AnimationInfo>();
