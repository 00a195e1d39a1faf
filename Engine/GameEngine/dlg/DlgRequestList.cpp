#include "dlg/DlgRequestList.h"

#include <new>

DlgRequestList::Request* DlgRequestList::QueueRequest(int32_t kind, int32_t priority)
{
    Request* request = new (std::nothrow) Request();
    if (request == nullptr)
        return nullptr;
    request->mKind = kind;
    request->mPriority = priority;
    Request* before = mpHead;
    while (before != nullptr && before->mPriority >= priority)
        before = before->mpNext;
    if (before == nullptr)
    {
        request->mpPrev = mpTail;
        if (mpTail != nullptr)
            mpTail->mpNext = request;
        else
            mpHead = request;
        mpTail = request;
    }
    else
    {
        request->mpNext = before;
        request->mpPrev = before->mpPrev;
        if (before->mpPrev != nullptr)
            before->mpPrev->mpNext = request;
        else
            mpHead = request;
        before->mpPrev = request;
    }
    ++mCount;
    return request;
}

bool DlgRequestList::PopFront()
{
    if (mCount == 0 || mpHead == nullptr)
        return false;
    Request* old = mpHead;
    mpHead = old->mpNext;
    if (mpHead != nullptr)
        mpHead->mpPrev = nullptr;
    else
        mpTail = nullptr;
    delete old;
    --mCount;
    return true;
}

void DlgRequestList::Clear()
{
    while (PopFront())
    {
    }
}

void DlgRequestList::Assign(const DlgRequestList& source)
{
    if (&source == this)
        return;
    Clear();
    for (const Request* from = source.mpHead; from != nullptr; from = from->mpNext)
        if (Request* copy = QueueRequest(from->mKind, from->mPriority))
        {
            copy->mArguments = from->mArguments;
            copy->mPendingNodes = from->mPendingNodes;
        }
}

DlgRequestListHolder::~DlgRequestListHolder()
{
    delete mpList;
}

DlgRequestList* DlgRequestListHolder::GetRequestList()
{
    if (mpList == nullptr)
        mpList = new (std::nothrow) DlgRequestList();
    return mpList;
}
