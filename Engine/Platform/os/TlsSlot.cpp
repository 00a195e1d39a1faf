#include "os/TlsSlot.h"

namespace os
{

bool TlsSlot::Allocate()
{
    if (mAllocated)
        return true;
    mAllocated = pthread_key_create(&mKey, nullptr) == 0;
    return mAllocated;
}

void TlsSlot::Free()
{
    if (!mAllocated)
        return;
    mAllocated = false;
    pthread_key_delete(mKey);
}

void* TlsSlot::Get() const
{
    return mAllocated ? pthread_getspecific(mKey) : nullptr;
}

bool TlsSlot::Set(void* value)
{
    return mAllocated && pthread_setspecific(mKey, value) == 0;
}

} // namespace os
