#include "properties/EnsureGetKeyValue.h"

#include <new>

#include "core/jobs/MTQueuedActionQueue.h"
#include "core/text/String.h"
#include "core/thread/ThreadContext.h"
#include "properties/PropertySet.h"

namespace
{
template <class T>
bool ReadKey(PropertySet* pSet, Symbol key, T& out)
{
    const T* value = pSet != nullptr ? pSet->GetKeyValue<T>(key) : nullptr;
    if (value == nullptr)
        return false;
    out = *value;
    return true;
}
} // namespace

template <class T>
void EnsureGetKeyValue<T>::Execute()
{
    mResult.mbFound = ReadKey(mpSet, mKey, mResult.mValue) ? 1 : 0;
}

template <class T>
bool GetKeyValueFromMainThread(PropertySet* pSet, Symbol key, T& out)
{
    if (IsMainThread())
        return ReadKey(pSet, key, out);
    Ptr<EnsureGetKeyValue<T>> action(new (std::nothrow) EnsureGetKeyValue<T>(pSet, key));
    if (!action)
        return false;
    QueueMainThreadAction(action.Get());
    // Our own reference keeps the result readable however many actions completed since; an action
    // that shutdown dropped never ran.
    if (!action->IsDone() || action->mResult.mbFound == 0)
        return false;
    out = action->mResult.mValue;
    return true;
}

template class EnsureGetKeyValue<bool>;
template class EnsureGetKeyValue<int>;
template class EnsureGetKeyValue<float>;
template class EnsureGetKeyValue<String>;
template bool GetKeyValueFromMainThread<bool>(PropertySet*, Symbol, bool&);
template bool GetKeyValueFromMainThread<int>(PropertySet*, Symbol, int&);
template bool GetKeyValueFromMainThread<float>(PropertySet*, Symbol, float&);
template bool GetKeyValueFromMainThread<String>(PropertySet*, Symbol, String&);
