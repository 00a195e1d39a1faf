#include "app/input/PlatformInputMapper.h"

#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"

#include <new>

namespace
{

PlatformInputMapper* gpPlatformInputMapper = nullptr;

// The PC table, in order: Back comes before Start, and the triggers follow them.
constexpr PlatformInputMapper::EventMapping kPCPlatformMappings[] = {
    {InputCode::kLeftClick, InputCode::kMouseLeftButton},
    {InputCode::kLeftClick, InputCode::kAbstractConfirm},
    {InputCode::kRightClick, InputCode::kMouseRightButton},
    {InputCode::kRightClick, InputCode::kAbstractCancel},
    {InputCode::kXboxA, InputCode::kButton0},
    {InputCode::kXboxA, InputCode::kAbstractConfirm},
    {InputCode::kXboxB, InputCode::kButton0 + 1},
    {InputCode::kXboxB, InputCode::kAbstractCancel},
    {InputCode::kXboxX, InputCode::kButton0 + 2},
    {InputCode::kXboxY, InputCode::kButton0 + 3},
    {InputCode::kXboxL, InputCode::kButton0 + 4},
    {InputCode::kXboxR, InputCode::kButton0 + 5},
    {InputCode::kXboxBack, InputCode::kButton0 + 6},
    {InputCode::kXboxStart, InputCode::kButton0 + 7},
    {InputCode::kXboxLeftTrigger, InputCode::kButton8},
    {InputCode::kXboxRightTrigger, InputCode::kButton9},
    {InputCode::kXboxLeftStick, InputCode::kButton0 + 10},
    {InputCode::kXboxRightStick, InputCode::kButton0 + 11},
    {InputCode::kXboxLeft, InputCode::kDPadLeft},
    {InputCode::kXboxRight, InputCode::kDPadLeft - 1},
    {InputCode::kXboxUp, InputCode::kDPadUp},
    {InputCode::kXboxDown, InputCode::kDPadUp + 1},
};

} // namespace

void PlatformInputMapper::BuildPCMappings()
{
    Destroy();
    gpPlatformInputMapper = new (std::nothrow) PlatformInputMapper;
    if (gpPlatformInputMapper == nullptr)
        return;
    for (const EventMapping& mapping : kPCPlatformMappings)
        gpPlatformInputMapper->AddMapping(mapping.mPlatformInputCode, mapping.mInputCode);
}

void PlatformInputMapper::Destroy()
{
    delete gpPlatformInputMapper;
    gpPlatformInputMapper = nullptr;
}

PlatformInputMapper* PlatformInputMapper::Get()
{
    return gpPlatformInputMapper;
}

void PlatformInputMapper::AddMapping(int32_t platformCode, int32_t inputCode)
{
    mMappings.push_back(EventMapping{platformCode, inputCode});
    if (inputCode >= 0 && inputCode < kCodeBits)
        mInputCodeBits.set(static_cast<size_t>(inputCode));
    mPlatformCodeBits.set(static_cast<size_t>(platformCode & (kCodeBits - 1)));
}

void PlatformInputMapper::GetPlatformCodesForInputCode(int32_t inputCode, DCArray<int32_t>& out) const
{
    out.Truncate(0);
    if (!HasMappingForInputCode(inputCode))
        return;
    for (const EventMapping& mapping : mMappings)
        if (mapping.mInputCode == inputCode)
            out.Push(mapping.mPlatformInputCode);
}

bool PlatformInputMapper::HasMappingForInputCode(int32_t inputCode) const
{
    return inputCode >= 0 && inputCode < kCodeBits && mInputCodeBits.test(static_cast<size_t>(inputCode));
}

void PlatformInputMapper::QueueEvent(int32_t platformCode, int32_t event, float x, float y, Agent* pAgent,
                                     int32_t controller, InputMapper** ppTarget)
{
    // The target is read before the fan-out, so every mapped event carries it.
    InputMapper* target = ppTarget != nullptr ? *ppTarget : nullptr;
    if (ppTarget != nullptr)
        *ppTarget = nullptr;
    const PlatformInputMapper* mapper = gpPlatformInputMapper;
    if (mapper == nullptr || !mapper->mPlatformCodeBits.test(static_cast<size_t>(platformCode & (kCodeBits - 1))))
        return;
    for (const EventMapping& mapping : mapper->mMappings)
    {
        if (mapping.mPlatformInputCode != platformCode)
            continue;
        InputMapper* slot = target;
        InputMapper::QueueEvent(mapping.mInputCode, event, x, y, pAgent, controller, &slot);
    }
}
