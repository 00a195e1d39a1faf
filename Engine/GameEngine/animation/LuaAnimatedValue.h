#pragma once

// An animated value whose description and value come from a script table: the table names the
// value ("name"), its value type ("data_type"), its kind ("type") and its behaviour ("behaviour"),
// and its function "ComputeValue" (table, controller, time) answers the value at a time. The value
// keeps the table alive through a registry reference, released with the value.
//
// Main thread only: both operations use the engine's script state.

#include "animation/AnimationValueInterfaceBase.h"

struct lua_State;

class LuaAnimatedValueBase : public AnimationValueInterfaceBase
{
public:
    // Values of the "behaviour" field and the flags they set.
    enum : int32_t
    {
        eBehaviour_Refresh = 1,
        eBehaviour_Transient = 2,
    };
    static constexpr uint32_t kRefreshBehaviourFlag = 0x80000;

    LuaAnimatedValueBase() = default;
    LuaAnimatedValueBase(const LuaAnimatedValueBase&) = delete;
    LuaAnimatedValueBase& operator=(const LuaAnimatedValueBase&) = delete;
    ~LuaAnimatedValueBase() override;

    // Binds the value to the table at the index (once); anything but a table binds nothing. The
    // stack is left as it was found.
    void InitFromTable(lua_State* L, int index);

    // Asks the table's "ComputeValue" for the value at the time and converts its last result into
    // the output's value. A float output is first preset to 0.5, what a failed call leaves there.
    virtual void ComputeScriptValue(void* pOutput, PlaybackController* pController, float time);

    MetaClassDescription* GetValueClassDescription() const override { return mpValueDescription; }
    // The table's values are asked for only through ComputeScriptValue.
    void ComputeValue(void*, PlaybackController*, float, const float*) override {}

    MetaClassDescription* mpValueDescription = nullptr;
    int32_t miTableRef = -1;
};
