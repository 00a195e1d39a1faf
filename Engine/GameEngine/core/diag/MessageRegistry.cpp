#include "core/diag/MessageRegistry.h"

#include "core/hashing/CRC.h"
#include "core/memory/MainHeap.h"
#include "core/memory/StdAllocator.h"
#include "core/thread/ScopedLock.h"
#include "os/CriticalSection.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <set>

struct MessageRegistry::SuppressedIds
{
    std::set<unsigned long long, std::less<unsigned long long>, StdAllocator<unsigned long long>> ids;
};

namespace
{

constexpr size_t kMessageAlignment = 32;

MessageRegistry* gpMessageRegistry = nullptr;

// One lock covers the engine-wide pointer as well as the registry, so that a report racing with
// Destroy never touches a freed registry.
CriticalSection& RegistryLock()
{
    static CriticalSection sLock(CriticalSection::kDefaultSpinCount);
    return sLock;
}

// printf into a 2048-byte buffer: longer output is cut to 2047 characters. Answers the kept length.
int32_t FormatInto(char (&buffer)[MessageRegistry::kFormatBufferSize], const char* format, va_list args)
{
    if (format == nullptr)
    {
        buffer[0] = '\0';
        return 0;
    }
    const int written = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    return written < MessageRegistry::kFormatBufferSize ? written : MessageRegistry::kFormatBufferSize - 1;
}

} // namespace

MessageRegistry::~MessageRegistry()
{
    Message* message = mpLastMessage;
    while (message != nullptr)
    {
        Message* previous = message->mpPrev;
        MainHeap::Free(message);
        message = previous;
    }
    delete mpSuppressed;
}

void MessageRegistry::Create()
{
    CriticalSection& lock = RegistryLock();
    lock.Enter();
    ScopedLock guard(&lock);
    if (gpMessageRegistry != nullptr)
        return;
    MessageRegistry* registry = new (std::nothrow) MessageRegistry;
    if (registry == nullptr)
        return;
    registry->mpSuppressed = new (std::nothrow) SuppressedIds;
    gpMessageRegistry = registry;
}

void MessageRegistry::Destroy()
{
    CriticalSection& lock = RegistryLock();
    lock.Enter();
    ScopedLock guard(&lock);
    delete gpMessageRegistry;
    gpMessageRegistry = nullptr;
}

bool MessageRegistry::Exists()
{
    CriticalSection& lock = RegistryLock();
    lock.Enter();
    ScopedLock guard(&lock);
    return gpMessageRegistry != nullptr;
}

const MessageRegistry::Message* MessageRegistry::Find(uint64_t id) const
{
    for (const Message* message = mpFirstMessage; message != nullptr; message = message->mpNext)
    {
        if (message->mId == id)
            return message;
    }
    return nullptr;
}

void MessageRegistry::Report(const MessageReport& report)
{
    const char* text = report.mpText != nullptr ? report.mpText : "";
    int32_t length = report.mLength;
    if (length <= 0)
        length = static_cast<int32_t>(std::strlen(text));
    const uint64_t id = report.mId != 0 ? report.mId : CRC64(0, text, static_cast<uint32_t>(length));

    CriticalSection& lock = RegistryLock();
    lock.Enter();
    ScopedLock guard(&lock);
    MessageRegistry* registry = gpMessageRegistry;
    if (registry == nullptr)
        return;
    if (registry->mpSuppressed != nullptr && registry->mpSuppressed->ids.count(id) != 0)
        return;
    if (registry->Find(id) != nullptr)
        return;

    const size_t blockSize = sizeof(Message) + static_cast<size_t>(length) + 1;
    void* block = MainHeap::Alloc(blockSize, kMessageAlignment);
    if (block == nullptr)
        return;
    Message* message = static_cast<Message*>(block);
    char* copy = static_cast<char*>(block) + sizeof(Message);
    std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = '\0';
    message->mpPrev = registry->mpLastMessage;
    message->mpNext = nullptr;
    message->mId = id;
    message->mKind = report.mKind;
    message->mpText = copy;
    message->mLength = length;
    message->mCount = 0;
    message->mFlag = 0;
    if (registry->mpLastMessage != nullptr)
        registry->mpLastMessage->mpNext = message;
    else
        registry->mpFirstMessage = message;
    registry->mpLastMessage = message;
    ++registry->mMessageCount;
}

void MessageRegistry::ReportFormat(int32_t kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportFormatV(kind, format, args);
    va_end(args);
}

void MessageRegistry::ReportFormatV(int32_t kind, const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    MessageReport report;
    report.mKind = kind;
    report.mpText = buffer;
    report.mLength = FormatInto(buffer, format, args);
    Report(report);
}

void MessageRegistry::ReportKeyed(int32_t kind, Symbol id, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportKeyedV(kind, id, format, args);
    va_end(args);
}

void MessageRegistry::ReportKeyedV(int32_t kind, Symbol id, const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    MessageReport report;
    report.mId = id.GetCRC();
    report.mKind = kind;
    report.mpText = buffer;
    report.mLength = FormatInto(buffer, format, args);
    Report(report);
}

void MessageRegistry::Update() {}

int32_t MessageRegistry::GetMessageCount()
{
    CriticalSection& lock = RegistryLock();
    lock.Enter();
    ScopedLock guard(&lock);
    return gpMessageRegistry != nullptr ? gpMessageRegistry->mMessageCount : 0;
}

const MessageRegistry::Message* MessageRegistry::FindMessage(uint64_t id)
{
    CriticalSection& lock = RegistryLock();
    lock.Enter();
    ScopedLock guard(&lock);
    return gpMessageRegistry != nullptr ? gpMessageRegistry->Find(id) : nullptr;
}

const MessageRegistry::Message* MessageRegistry::GetMessageAt(int32_t index)
{
    CriticalSection& lock = RegistryLock();
    lock.Enter();
    ScopedLock guard(&lock);
    if (gpMessageRegistry == nullptr || index < 0)
        return nullptr;
    const Message* message = gpMessageRegistry->mpFirstMessage;
    for (; message != nullptr && index > 0; --index)
        message = message->mpNext;
    return message;
}
