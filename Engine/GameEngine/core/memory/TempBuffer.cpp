#include "core/memory/TempBuffer.h"

#include "core/diag/ConsoleBase.h"
#include "core/memory/MainHeap.h"
#include "core/memory/ThreadTempAlloc.h"

void* TempBuffer::Allocate(int32_t size, uint32_t alignment)
{
    if (mBuffer != nullptr || size <= 0)
        return nullptr;
    mMark = static_cast<int32_t>(ThreadTempGetMark());
    mBuffer = ThreadTempAlloc(static_cast<size_t>(size), alignment);
    if (mBuffer == nullptr)
    {
        mBuffer = MainHeapAlloc(static_cast<size_t>(size), AllocParams{0, alignment == 0 ? 1u : alignment});
        mMark = kHeapMark;
        // A heap fallback is worth a warning-level line: the console is put at the warning level
        // with no category so that whatever the caller writes next is classed that way.
        if (ConsoleBase* console = GetEngineConsole())
            console->SetLevelAndCategory(LogLevel::Warning, nullptr);
    }
    mSize = mBuffer != nullptr ? size : 0;
    return mBuffer;
}

void TempBuffer::Free()
{
    if (mBuffer == nullptr)
        return;
    if (mMark == kHeapMark)
        MainHeapFree(mBuffer);
    else
        ThreadTempSetMark(static_cast<uint32_t>(mMark));
    mBuffer = nullptr;
    mSize = 0;
    mMark = 0;
}
