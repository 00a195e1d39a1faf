#include "network/voting/VarnNetLineFramer.h"

bool VarnNetLineFramer::Feed(const char* bytes, size_t count, LineSink sink, void* context)
{
    mPending.append(bytes, count);
    const size_t length = mPending.size();
    if (length > 2 && mPending[length - 2] == '\r' && mPending[length - 1] == '\n')
    {
        const bool ok = Release(length, sink, context);
        mPending.clear();
        return ok;
    }
    if (length <= mMaxLineBytes)
        return true;
    const size_t lastBreak = mPending.find_last_of("\r\n");
    const size_t kept = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    if (!Release(kept, sink, context) || length - kept > mMaxLineBytes)
        return false;
    mPending.erase(0, kept);
    return true;
}

bool VarnNetLineFramer::Release(size_t end, LineSink sink, void* context) const
{
    size_t start = 0;
    while (start < end)
    {
        while (start < end && (mPending[start] == '\r' || mPending[start] == '\n'))
            ++start;
        size_t stop = start;
        while (stop < end && mPending[stop] != '\r' && mPending[stop] != '\n')
            ++stop;
        if (stop == start)
            break;
        if (stop - start > mMaxLineBytes)
            return false;
        sink(context, mPending.data() + start, stop - start);
        start = stop;
    }
    return true;
}
