// A DSP's integer parameters: kept as set, beside its float ones, and read back.

#include "fmod/FmodLowLevel.h"
#include "fmod/FmodLowLevelState.h"

#include <iterator>
#include <mutex>

using fmodstandin::DspState;

namespace FMOD
{

FMOD_RESULT DSP::setParameterInt(int32_t index, int32_t value)
{
    std::lock_guard<std::recursive_mutex> lock(fmodstandin::ObjectLock());
    DspState* dsp = fmodstandin::Find<DspState>(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (index < 0 || index >= static_cast<int32_t>(std::size(dsp->intParameters)))
        return FMOD_ERR_INVALID_PARAM;
    dsp->intParameters[index] = value;
    return FMOD_OK;
}

FMOD_RESULT DSP::getParameterInt(int32_t index, int32_t* value, char* valueText, int32_t valueTextLength)
{
    std::lock_guard<std::recursive_mutex> lock(fmodstandin::ObjectLock());
    DspState* dsp = fmodstandin::Find<DspState>(this);
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    if (index < 0 || index >= static_cast<int32_t>(std::size(dsp->intParameters)) || value == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *value = dsp->intParameters[index];
    if (valueText != nullptr && valueTextLength > 0)
        valueText[0] = '\0';
    return FMOD_OK;
}

} // namespace FMOD
