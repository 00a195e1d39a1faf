#pragma once

// A main-thread action that loads one record: what another thread queues when it needs an object
// and must not read data itself.

#include "core/jobs/MTQueuedAction.h"

template <class T>
class EnsureIsLoaded : public MTQueuedAction
{
public:
    explicit EnsureIsLoaded(T* pRecord) : mpRecord(pRecord) {}
    void Execute() override { mpRecord->Load(); }

    T* mpRecord;
};
