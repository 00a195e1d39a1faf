#include "script/host/ScriptSleepHandler.h"

#include "core/thread/ThreadPool.h"

void ScriptSleepHandlerThreaded::Start()
{
    ThreadPool* pool = ThreadPool::Get(mThreadPoolIndex);
    if (pool == nullptr || !pool->QueueWorkItem(&RunAndSignal, this))
        RunAndSignal(this);
}

void ScriptSleepHandlerThreaded::RunAndSignal(void* handler)
{
    auto* self = static_cast<ScriptSleepHandlerThreaded*>(handler);
    self->Run();
    self->mEvent.Set();
}

void ScriptSleepHandlerThreaded::Update(lua_State*)
{
    if (mEvent.IsSignaled())
        mbDone = true;
}
