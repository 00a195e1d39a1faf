#include "fmod/FmodFailureInjection.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{
struct InjectedFailure
{
    FMOD_RESULT result = FMOD_OK;
    int32_t remaining = -1;
};

std::mutex gInjectedFailureLock;
std::map<std::string, InjectedFailure> gInjectedFailures;
bool gEnvironmentFailuresRead = false;

// The environment's failures are read once, on the first check, as if injected without a count.
void ReadEnvironmentFailuresLocked()
{
    if (gEnvironmentFailuresRead)
        return;
    gEnvironmentFailuresRead = true;
    const char* text = std::getenv("VH_FMOD_FAIL");
    if (text == nullptr)
        return;
    std::string names(text);
    size_t start = 0;
    while (start <= names.size())
    {
        size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        if (end > start)
            gInjectedFailures[names.substr(start, end - start)] = InjectedFailure{FMOD_ERR_INITIALIZATION, -1};
        start = end + 1;
    }
}
} // namespace

namespace fmodstandin
{

void InjectFailure(const char* call, FMOD_RESULT result, int32_t count)
{
    std::lock_guard<std::mutex> lock(gInjectedFailureLock);
    ReadEnvironmentFailuresLocked();
    gInjectedFailures[call] = InjectedFailure{result, count};
}

void ClearInjectedFailures()
{
    std::lock_guard<std::mutex> lock(gInjectedFailureLock);
    gEnvironmentFailuresRead = true;
    gInjectedFailures.clear();
}

FMOD_RESULT CheckInjectedFailure(const char* call)
{
    std::lock_guard<std::mutex> lock(gInjectedFailureLock);
    ReadEnvironmentFailuresLocked();
    auto it = gInjectedFailures.find(call);
    if (it == gInjectedFailures.end())
        return FMOD_OK;
    const FMOD_RESULT result = it->second.result;
    if (it->second.remaining > 0 && --it->second.remaining == 0)
        gInjectedFailures.erase(it);
    return result;
}

} // namespace fmodstandin
