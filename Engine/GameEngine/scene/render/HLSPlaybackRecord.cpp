#include "scene/render/HLSPlaybackRecord.h"

#include <new>

namespace
{
HLSPlaybackList& TheList()
{
    static HLSPlaybackList sList;
    return sList;
}
} // namespace

const HLSPlaybackList& GetHLSPlaybackList()
{
    return TheList();
}

HLSPlaybackRecord* NewHLSPlaybackRecord()
{
    auto* record = new (std::nothrow) HLSPlaybackRecord();
    if (record == nullptr)
        return nullptr;
    HLSPlaybackList& list = TheList();
    record->mpPrev = list.mpTail;
    if (list.mpTail != nullptr)
        list.mpTail->mpNext = record;
    else
        list.mpHead = record;
    list.mpTail = record;
    ++list.mCount;
    return record;
}

void DeleteHLSPlaybackRecord(HLSPlaybackRecord* pRecord)
{
    if (pRecord == nullptr)
        return;
    HLSPlaybackList& list = TheList();
    if (pRecord->mpPrev != nullptr)
        pRecord->mpPrev->mpNext = pRecord->mpNext;
    else if (list.mpHead == pRecord)
        list.mpHead = pRecord->mpNext;
    if (pRecord->mpNext != nullptr)
        pRecord->mpNext->mpPrev = pRecord->mpPrev;
    else if (list.mpTail == pRecord)
        list.mpTail = pRecord->mpPrev;
    if (list.mCount > 0)
        --list.mCount;
    delete pRecord;
}

void AddPauseToAllHLSPlayback(int32_t delta)
{
    for (HLSPlaybackRecord* record = TheList().mpHead; record != nullptr; record = record->mpNext)
        record->mPauseCount += delta;
}
