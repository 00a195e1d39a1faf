// The device log: calls kept through the frame with their objects by census serial (an address may
// come back for a new object, a serial never does), named and written at the present.

#include "d3d11/recording/DeviceLog.h"

#include "d3d11/recording/SubresourceRows.h"

#include "d3d11/DeviceChoice.h"
#include "d3d11/HandedOverWork.h"
#include "os/Thread.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

namespace d3d11rec
{
std::atomic<bool> gDeviceLogOn{false};

namespace
{
struct LoggedCall
{
    uint64_t thread = 0;
    uint64_t handOver = 0; // the piece of handed-over work it was made in; 0: the thread's own order
    const char* name = "";
    std::vector<uint64_t> arguments; // the census serial of an object argument
    uint32_t objectArguments = 0;    // bit i: argument i was a live object
    uint64_t made = 0;               // the serial of the object it made
    std::string after;               // answers and given bytes, as written
};

struct DeviceLog
{
    std::mutex fileLock; // the file, the names and the frame count; not held with the state's lock
    std::FILE* file = nullptr;
    uint32_t frames = 0;
    std::unordered_map<uint64_t, uint64_t> names; // by serial
    uint64_t nextName = 1;
    std::vector<LoggedCall> frame; // the calls of the frame so far, under the state's lock
    // Under the state's lock: by a resource's census serial and subresource, the checksum of its
    // bytes where the host wrote them whole (an update or map of all of it, or a copy of such a
    // subresource); what the device made (drawn, cleared) is not there.
    std::unordered_map<uint64_t, std::unordered_map<UINT, uint64_t>> known;
};

DeviceLog& GetDeviceLog()
{
    static DeviceLog sLog;
    return sLog;
}

// The piece of handed-over work the calling thread is in (0: none), and how deeply.
thread_local uint64_t tHandOver = 0;
thread_local uint32_t tHandOverDepth = 0;
std::atomic<uint64_t> gNextHandOver{1};

// Addresses of user memory lie in this range; counts, flags and formats below it, negative numbers
// widened to 64 bits above it.
bool LooksLikeAddress(uint64_t value)
{
    return value >= (1ull << 32) && value < (1ull << 48);
}

void AppendLogNumber(std::string& text, const char* format, uint64_t value)
{
    char number[64];
    std::snprintf(number, sizeof(number), format, value);
    text += number;
}

// The calling thread's last call of the frame, or null.
LoggedCall* LastCallOfThisThread(DeviceLog& log)
{
    const uint64_t thread = os::Thread::CurrentThreadId();
    for (auto call = log.frame.rbegin(); call != log.frame.rend(); ++call)
        if (call->thread == thread)
            return &*call;
    return nullptr;
}

// A call as written, its objects named by `name`.
template <class Name>
std::string CallText(const LoggedCall& call, Name&& name)
{
    std::string text = call.name;
    for (size_t i = 0; i < call.arguments.size(); ++i)
    {
        const uint64_t argument = call.arguments[i];
        if (call.objectArguments & (1u << i))
            AppendLogNumber(text, " #%" PRIu64, name(argument));
        else if (LooksLikeAddress(argument))
            text += " &";
        else
            AppendLogNumber(text, " %" PRIu64, argument);
    }
    text += '\n';
    if (call.made)
        AppendLogNumber(text, "  made #%" PRIu64 "\n", name(call.made));
    return text + call.after;
}

} // namespace

void DeviceLogCall(State& state, const char* name, std::initializer_list<uint64_t> arguments)
{
    LoggedCall call;
    call.thread = os::Thread::CurrentThreadId();
    call.handOver = tHandOver;
    call.name = name;
    call.arguments.assign(arguments.begin(), arguments.end());
    for (size_t i = 0; i < call.arguments.size() && i < 32; ++i)
    {
        auto object = state.census.find(reinterpret_cast<const void*>(static_cast<uintptr_t>(call.arguments[i])));
        if (object == state.census.end())
            continue;
        call.arguments[i] = object->second.serial;
        call.objectArguments |= 1u << i;
    }
    GetDeviceLog().frame.push_back(std::move(call));
}

void DeviceLogMade(uint64_t serial)
{
    if (LoggedCall* call = LastCallOfThisThread(GetDeviceLog()))
        call->made = serial;
}

void DeviceLogAnswer(HRESULT answer, const void* data, size_t size)
{
    if (!DeviceLogOn())
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    LoggedCall* call = LastCallOfThisThread(GetDeviceLog());
    if (!call)
        return;
    AppendLogNumber(call->after, "  answer 0x%08" PRIx64, static_cast<uint32_t>(answer));
    if (data && size)
    {
        call->after += ' ';
        for (size_t i = 0; i < size; ++i)
            AppendLogNumber(call->after, "%02" PRIx64, static_cast<const uint8_t*>(data)[i]);
    }
    call->after += '\n';
}

void DeviceLogGiven(const void* data, size_t size)
{
    if (!DeviceLogOn() || !data)
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    if (LoggedCall* call = LastCallOfThisThread(GetDeviceLog()))
        AppendLogNumber(call->after, "  given %016" PRIx64 "\n", BytesChecksum(data, size));
}

namespace
{
// The serial of a live object, the state's lock held; 0 for none.
uint64_t SerialOf(State& state, const void* object)
{
    auto found = state.census.find(object);
    return found == state.census.end() ? 0 : found->second.serial;
}

// What a call wrote, after the calling thread's last call: a checksum of the bytes (or, `part`, of
// the whole subresource they are part of), or the words saying they are what the device made (drawn
// or cleared there: the recording device draws nothing, so no two devices need agree on them).
void NoteWrote(const std::optional<uint64_t>& checksum, bool part = false)
{
    LoggedCall* call = LastCallOfThisThread(GetDeviceLog());
    if (!call)
        return;
    if (checksum)
        AppendLogNumber(call->after, part ? "  wrote part of %016" PRIx64 "\n" : "  wrote %016" PRIx64 "\n", *checksum);
    else
        call->after += "  wrote what the device made\n";
}

// A subresource known whole and then written in part is known still: its checksum chains the
// part's after the whole's.
uint64_t Chained(uint64_t whole, uint64_t part)
{
    const uint64_t both[2] = {whole, part};
    return BytesChecksum(both, sizeof(both));
}

using KnownContents = std::unordered_map<uint64_t, std::unordered_map<UINT, uint64_t>>;

std::optional<uint64_t> KnownChecksum(const KnownContents& known, uint64_t serial, UINT subresource)
{
    auto entry = known.find(serial);
    if (entry == known.end())
        return std::nullopt;
    auto sub = entry->second.find(subresource);
    return sub == entry->second.end() ? std::nullopt : std::optional<uint64_t>(sub->second);
}

void SetKnown(KnownContents& known, uint64_t serial, UINT subresource, const std::optional<uint64_t>& checksum)
{
    if (checksum)
        known[serial][subresource] = *checksum;
    else if (auto entry = known.find(serial); entry != known.end())
        entry->second.erase(subresource);
}
} // namespace

void DeviceLogWrote(const void* resource, UINT subresource, uint64_t checksum, bool whole)
{
    if (!DeviceLogOn())
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    NoteWrote(checksum);
    KnownContents& known = GetDeviceLog().known;
    const uint64_t serial = SerialOf(state, resource);
    if (whole)
        SetKnown(known, serial, subresource, checksum);
    else if (const std::optional<uint64_t> before = KnownChecksum(known, serial, subresource))
        SetKnown(known, serial, subresource, Chained(*before, checksum));
}

void DeviceLogCopied(const void* destination, UINT destinationSubresource, const void* source, UINT sourceSubresource,
                     bool wholeSource, bool wholeDestination, uint64_t placement)
{
    if (!DeviceLogOn())
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    KnownContents& known = GetDeviceLog().known;
    const std::optional<uint64_t> checksum = KnownChecksum(known, SerialOf(state, source), sourceSubresource);
    NoteWrote(checksum, !wholeSource);
    const uint64_t to = SerialOf(state, destination);
    if (wholeSource && wholeDestination)
        SetKnown(known, to, destinationSubresource, checksum);
    else if (const std::optional<uint64_t> before = KnownChecksum(known, to, destinationSubresource);
             before && checksum)
        SetKnown(known, to, destinationSubresource, Chained(*before, Chained(*checksum, placement)));
    else
        SetKnown(known, to, destinationSubresource, std::nullopt);
}

void DeviceLogCopiedResource(const void* destination, const void* source, UINT subresources)
{
    if (!DeviceLogOn())
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    KnownContents& known = GetDeviceLog().known;
    const uint64_t from = SerialOf(state, source), to = SerialOf(state, destination);
    for (UINT sub = 0; sub < subresources; ++sub)
    {
        const std::optional<uint64_t> checksum = KnownChecksum(known, from, sub);
        NoteWrote(checksum);
        SetKnown(known, to, sub, checksum);
    }
}

void DeviceLogDeviceWrote(const void* resource)
{
    if (!DeviceLogOn() || !resource)
        return;
    State& state = GetState();
    std::lock_guard<std::mutex> guard(state.lock);
    GetDeviceLog().known.erase(SerialOf(state, resource));
}

void DeviceLogForgetLocked(uint64_t serial)
{
    GetDeviceLog().known.erase(serial);
}

void DeviceLogPresent()
{
    if (!DeviceLogOn())
        return;
    DeviceLog& log = GetDeviceLog();
    std::vector<LoggedCall> calls;
    {
        State& state = GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        calls.swap(log.frame);
    }
    // The presenting thread's own calls in order; then the rest in pieces sorted by their text: each
    // piece of handed-over work with its calls in order, each other call of another thread alone.
    const uint64_t thread = os::Thread::CurrentThreadId();
    auto others = std::stable_partition(calls.begin(), calls.end(), [thread](const LoggedCall& call) {
        return call.thread == thread && call.handOver == 0;
    });
    struct Piece
    {
        std::string text; // for sorting: objects by the names they have so far, the others "#0"
        std::vector<const LoggedCall*> calls;
    };
    std::vector<Piece> pieces;
    std::unordered_map<uint64_t, size_t> pieceOfHandOver;
    for (auto call = others; call != calls.end(); ++call)
    {
        size_t index = pieces.size();
        if (call->handOver != 0)
            index = pieceOfHandOver.try_emplace(call->handOver, pieces.size()).first->second;
        if (index == pieces.size())
            pieces.emplace_back();
        pieces[index].calls.push_back(&*call);
    }

    std::lock_guard<std::mutex> guard(log.fileLock);
    if (!log.file)
        return;
    auto name = [&](uint64_t serial) {
        auto found = log.names.find(serial);
        return found != log.names.end() ? found->second : (log.names[serial] = log.nextName++);
    };
    std::string text;
    AppendLogNumber(text, "frame %" PRIu64 "\n", ++log.frames);
    for (auto call = calls.begin(); call != others; ++call)
        text += CallText(*call, name);
    // Named objects keep pieces that differ only in them apart; objects not yet named get their
    // names in the order written, so pieces equal but for those read the same in either order.
    auto known = [&](uint64_t serial) {
        auto found = log.names.find(serial);
        return found != log.names.end() ? found->second : uint64_t{0};
    };
    for (Piece& piece : pieces)
        for (const LoggedCall* call : piece.calls)
            piece.text += CallText(*call, known);
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.text < b.text; });
    for (const Piece& piece : pieces)
        for (const LoggedCall* call : piece.calls)
            text += CallText(*call, name);
    std::fwrite(text.data(), 1, text.size(), log.file);
    std::fflush(log.file);
}
} // namespace d3d11rec

namespace d3d11choice
{
bool StartDeviceLog(const std::string& file, std::string& error)
{
    StopDeviceLog();
    d3d11rec::DeviceLog& log = d3d11rec::GetDeviceLog();
    {
        std::lock_guard<std::mutex> guard(log.fileLock);
        log.file = std::fopen(file.c_str(), "wb");
        if (!log.file)
        {
            error = "--device-log cannot write " + file + ": " + std::strerror(errno);
            return false;
        }
        log.frames = 0;
        log.names.clear();
        log.nextName = 1;
    }
    {
        d3d11rec::State& state = d3d11rec::GetState();
        std::lock_guard<std::mutex> guard(state.lock);
        log.frame.clear();
    }
    d3d11rec::gDeviceLogOn.store(true, std::memory_order_relaxed);
    return true;
}

HandedOverWork::HandedOverWork()
{
    if (d3d11rec::tHandOverDepth++ == 0)
        d3d11rec::tHandOver = d3d11rec::gNextHandOver.fetch_add(1, std::memory_order_relaxed);
}

HandedOverWork::~HandedOverWork()
{
    if (--d3d11rec::tHandOverDepth == 0)
        d3d11rec::tHandOver = 0;
}

void StopDeviceLog()
{
    d3d11rec::gDeviceLogOn.store(false, std::memory_order_relaxed);
    d3d11rec::DeviceLog& log = d3d11rec::GetDeviceLog();
    std::lock_guard<std::mutex> guard(log.fileLock);
    if (log.file)
        std::fclose(log.file);
    log.file = nullptr;
}
} // namespace d3d11choice
