#pragma once

#include "core/text/Symbol.h"

#include <cstdarg>
#include <cstdint>

// One report: id 0 derives the id from the text (its CRC-64); length 0 measures the zero-terminated
// text.
struct MessageReport
{
    uint64_t mId = 0;
    int32_t mKind = 0;
    const char* mpText = nullptr;
    int32_t mLength = 0;
};

// Keeps the first message reported under each 64-bit id, in order of first report, so that a
// condition met every frame is recorded once per process. A store only: it never prints. Every
// operation may be called from any thread, also while another thread creates or destroys the
// registry.
class MessageRegistry
{
public:
    static constexpr int32_t kFormatBufferSize = 2048;

    // One stored message: a single engine-heap block holding this header and then the text.
    struct Message
    {
        Message* mpPrev;
        Message* mpNext;
        uint64_t mId;
        int32_t mKind;
        const char* mpText; // the copy that follows the header
        int32_t mLength;    // bytes without the terminating zero
        int32_t mCount;     // 0; nothing changes it
        uint8_t mFlag;      // 0; nothing changes it
    };

    static void Create();
    static void Destroy();
    static bool Exists();

    static void Report(const MessageReport& report);
    static void ReportFormat(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void ReportFormatV(int32_t kind, const char* format, va_list args);
    static void ReportKeyed(int32_t kind, Symbol id, const char* format, ...) __attribute__((format(printf, 3, 4)));
    static void ReportKeyedV(int32_t kind, Symbol id, const char* format, va_list args);
    // The frame loop calls it once per frame; there is nothing to do.
    static void Update();

    static int32_t GetMessageCount();
    // The stored message with this id, or null. Stored messages stay until Destroy.
    static const Message* FindMessage(uint64_t id);
    // The index-th stored message in order of first report, or null.
    static const Message* GetMessageAt(int32_t index);

private:
    MessageRegistry() = default;
    ~MessageRegistry();
    const Message* Find(uint64_t id) const;

    int32_t mMessageCount = 0;
    Message* mpFirstMessage = nullptr;
    Message* mpLastMessage = nullptr;
    struct SuppressedIds;
    SuppressedIds* mpSuppressed = nullptr; // ids that are never stored; nothing adds to it
};
