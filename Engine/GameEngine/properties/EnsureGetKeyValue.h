#pragma once

// Reading a key of a property set from a thread other than the main thread: the set is main-thread
// only, so the read is a main-thread action whose result the asking thread copies. Made for bool,
// int, float and String values.

#include <cstdint>

#include "core/jobs/MTQueuedAction.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"

class PropertySet;

// What an EnsureGetKeyValue found: the value, when the key (searched through the parents) holds
// one of the requested type.
template <class T>
struct KeyValueResult
{
    uint8_t mbFound = 0;
    T mValue{};
};

template <class T>
class EnsureGetKeyValue : public MTQueuedAction
{
public:
    EnsureGetKeyValue(PropertySet* pSet, Symbol key) : mpSet(pSet), mKey(key) {}
    void Execute() override;
    void* GetResult() override { return &mResult; }

    PropertySet* mpSet;
    Symbol mKey;
    KeyValueResult<T> mResult;
};

// On the main thread reads the key at once; elsewhere queues an EnsureGetKeyValue and waits for the
// main thread to run it. True, with out set, when the key holds a value of type T.
template <class T>
bool GetKeyValueFromMainThread(PropertySet* pSet, Symbol key, T& out);

extern template class EnsureGetKeyValue<bool>;
extern template class EnsureGetKeyValue<int>;
extern template class EnsureGetKeyValue<float>;
extern template class EnsureGetKeyValue<String>;
extern template bool GetKeyValueFromMainThread<bool>(PropertySet*, Symbol, bool&);
extern template bool GetKeyValueFromMainThread<int>(PropertySet*, Symbol, int&);
extern template bool GetKeyValueFromMainThread<float>(PropertySet*, Symbol, float&);
extern template bool GetKeyValueFromMainThread<String>(PropertySet*, Symbol, String&);
