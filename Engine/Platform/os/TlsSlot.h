#pragma once

#include <pthread.h>

namespace os
{

// One thread-local storage slot: a pointer-sized value per thread, null until a thread sets it.
class TlsSlot
{
public:
    TlsSlot() = default;
    ~TlsSlot() { Free(); }
    TlsSlot(const TlsSlot&) = delete;
    TlsSlot& operator=(const TlsSlot&) = delete;

    bool Allocate();
    void Free();
    bool IsAllocated() const { return mAllocated; }

    // Null when the slot is not allocated or the calling thread has set nothing.
    void* Get() const;
    bool Set(void* value);

private:
    pthread_key_t mKey{};
    bool mAllocated = false;
};

} // namespace os
