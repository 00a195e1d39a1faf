#pragma once

// The Synchronize rendezvous: the requester parks the audio thread inside a handler, blocked on a
// critical section that the requester holds, changes the audio thread's state directly, and lets
// go. The handler (the same for both threads' tables) frees the lock once it gets through.

#include <cstdint>

class CriticalSection;
class MessageQueue;
class SyncEvent;

// Posts the rendezvous and returns once the audio thread is parked; the caller makes its change and
// then calls ReleaseSynchronize with the returned lock (which the handler frees). Null when the
// lock could not be made (nothing was posted).
CriticalSection* RequestSynchronize(MessageQueue& queue, SyncEvent* wake);
void ReleaseSynchronize(CriticalSection* lock);

// The handler: answers true, then waits on the requester's lock and deletes it.
void HandleSynchronize(void* owner, const uint8_t* payload);
