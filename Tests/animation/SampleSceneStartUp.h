#pragma once

// The sample scene names Hero's skeleton ("Skeleton File", a handle of the skeleton layer, which
// starts above the animation layer this program starts up to). A property set reads only values of
// described types, so the scene's agents read only once the skeleton layer's rows are started too.
// Only the rows not yet running are started (some rows refuse a second start), and those are
// stopped again when the test is over, leaving the program as the other tests expect it.

#include <vector>

#include "skeleton/SkeletonStartUp.h"

class SampleSceneSkeletonLayer
{
public:
    SampleSceneSkeletonLayer()
    {
        EngineStartUp& startUp = GetEngineStartUp();
        for (const EngineStartUpRow& row : kSkeletonStartUpRows)
        {
            if (startUp.IsStarted(row.name))
                continue;
            if (!startUp.StartUpTo(&row, 1))
            {
                mbStarted = false;
                return;
            }
            mRows.push_back(row);
        }
    }
    ~SampleSceneSkeletonLayer() { GetEngineStartUp().ShutDown(mRows.data(), mRows.size()); }
    SampleSceneSkeletonLayer(const SampleSceneSkeletonLayer&) = delete;
    SampleSceneSkeletonLayer& operator=(const SampleSceneSkeletonLayer&) = delete;

    bool IsStarted() const { return mbStarted; }

private:
    std::vector<EngineStartUpRow> mRows;
    bool mbStarted = true;
};
