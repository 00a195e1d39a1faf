#include "streams/MetaStream.h"

#include <cstring>
#include <new>

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "streams/Blowfish.h"
#include "streams/ContainerStream.h"
#include "streams/DataStream.h"
#include "streams/MemoryStreams.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/SerializedVersionInfo.h"
#include "streams/StreamJobs.h"
#include "streams/StreamTransferJobs.h"

using namespace MetaStreamFormat;

namespace
{
MetaClassDescription* SymbolDescription()
{
    return GetMetaClassDescription<Symbol>();
}
} // namespace

// --- Construction ----------------------------------------------------------------------------------

MetaStream::MetaStream() : mpCipher(Blowfish::GetGlobal()) {}

MetaStream::MetaStream(const Ptr<Blowfish>& cipher) : mpCipher(cipher) {}

MetaStream::~MetaStream()
{
    Close();
    Detach();
}

MetaStream::SubStreamInfo* MetaStream::PushLevel()
{
    SubStreamInfo* level = new (std::nothrow) SubStreamInfo();
    if (!level)
        return nullptr;
    if (!mSubStreams.Push(level))
    {
        delete level;
        return nullptr;
    }
    UpdateCurrent();
    return level;
}

void MetaStream::PopLevel()
{
    if (mSubStreams.mSize == 0)
        return;
    delete mSubStreams[mSubStreams.mSize - 1];
    mSubStreams.RemoveLast();
    UpdateCurrent();
}

void MetaStream::UpdateCurrent()
{
    SubStreamInfo* level = GetCurrentLevel();
    mpCurrent = level ? &level->mSection[level->mCurrentSection] : nullptr;
}

void MetaStream::Detach()
{
    mMode = eMetaStreamMode_Closed;
    mStreamAddress = ResourceAddress();
    mpAttachedStream = nullptr;
    for (int32_t i = 0; i < mSubStreams.mSize; ++i)
        delete mSubStreams[i];
    mSubStreams.Truncate(0);
    mpCurrent = nullptr;
    mbWriteFailed = false;
    mShortReads = 0;
    mReportedShortReads = 0;
}

// --- Positions and raw transfers -------------------------------------------------------------------

uint64_t MetaStream::LogicalPos(const SectionInfo& s) const
{
    if (mMode == eMetaStreamMode_Write)
        return s.mPos + s.mBufferFill;
    return s.mPos - (s.mBufferFill - s.mBufferPos);
}

bool MetaStream::FlushWrite(SectionInfo& s)
{
    if (mMode != eMetaStreamMode_Write || s.mBufferFill == 0)
        return true;
    const uint32_t pending = s.mBufferFill;
    DataStreamOp op;
    op.mpBuffer = s.mBuffer;
    op.mSize = pending;
    op.mOffset = s.mSectionOffset + s.mPos;
    const bool ok = s.mpStream && s.mpStream->Write(op) && op.mProcessed == pending;
    s.mPos += pending;
    s.mBufferFill = 0;
    s.mBufferPos = 0;
    if (!ok)
        mbWriteFailed = true;
    return ok;
}

uint64_t MetaStream::SetSectionPos(SectionInfo& s, uint64_t pos)
{
    if (mMode == eMetaStreamMode_Write)
    {
        FlushWrite(s);
        s.mPos = pos;
        if (s.mSize < pos)
            s.mSize = pos;
        return pos;
    }
    if (pos > s.mSize)
        pos = s.mSize;
    // A target inside the buffered window only moves the cursor.
    const uint64_t windowStart = s.mPos - s.mBufferFill;
    if (pos >= windowStart && pos <= s.mPos)
    {
        s.mBufferPos = static_cast<uint32_t>(pos - windowStart);
        return pos;
    }
    s.mPos = pos;
    s.mBufferFill = 0;
    s.mBufferPos = 0;
    return pos;
}

uint32_t MetaStream::ReadRaw(void* pData, uint32_t size)
{
    SectionInfo* s = mpCurrent;
    if (mMode != eMetaStreamMode_Read)
        return 0;
    // An absent section (one stored empty) holds nothing to read.
    if (!s || !s->mpStream)
    {
        if (size > 0)
            ++mShortReads;
        return 0;
    }
    const uint32_t asked = size;
    const uint64_t logical = LogicalPos(*s);
    const uint64_t left = s->mSize > logical ? s->mSize - logical : 0;
    if (size > left)
        size = static_cast<uint32_t>(left);
    uint8_t* out = static_cast<uint8_t*>(pData);
    uint32_t copied = 0;
    while (copied < size)
    {
        uint32_t buffered = s->mBufferFill - s->mBufferPos;
        if (buffered == 0)
        {
            const uint32_t wanted = size - copied;
            DataStreamOp op;
            op.mPriority = mReadPriority;
            op.mDeadline = mReadDeadline;
            op.mpWorker = mpReadWorker;
            op.mOffset = s->mSectionOffset + s->mPos;
            if (wanted >= kReadBufferSize)
            {
                // Large transfers go straight to the caller's memory.
                op.mpBuffer = out + copied;
                op.mSize = wanted;
                const bool ok = s->mpStream->Read(op);
                s->mPos += op.mProcessed;
                copied += op.mProcessed;
                if (!ok || op.mProcessed == 0)
                    break;
                continue;
            }
            const uint64_t sectionLeft = s->mSize - s->mPos;
            op.mpBuffer = s->mBuffer;
            op.mSize = static_cast<uint32_t>(sectionLeft < kReadBufferSize ? sectionLeft : kReadBufferSize);
            const bool ok = s->mpStream->Read(op);
            s->mPos += op.mProcessed;
            s->mBufferFill = op.mProcessed;
            s->mBufferPos = 0;
            if (!ok || op.mProcessed == 0)
                break;
            buffered = op.mProcessed;
        }
        const uint32_t n = buffered < size - copied ? buffered : size - copied;
        std::memcpy(out + copied, s->mBuffer + s->mBufferPos, n);
        s->mBufferPos += n;
        copied += n;
    }
    if (copied < asked)
        ++mShortReads;
    return copied;
}

uint32_t MetaStream::WriteRaw(const void* pData, uint32_t size)
{
    SectionInfo* s = mpCurrent;
    if (!s || !s->mpStream || mMode != eMetaStreamMode_Write)
        return 0;
    if (size <= kReadBufferSize - s->mBufferFill)
    {
        std::memcpy(s->mBuffer + s->mBufferFill, pData, size);
        s->mBufferFill += size;
    }
    else
    {
        FlushWrite(*s);
        if (size < kReadBufferSize)
        {
            std::memcpy(s->mBuffer, pData, size);
            s->mBufferFill = size;
        }
        else
        {
            DataStreamOp op;
            op.mpBuffer = const_cast<void*>(pData);
            op.mSize = size;
            op.mOffset = s->mSectionOffset + s->mPos;
            const bool ok = s->mpStream->Write(op);
            s->mPos += op.mProcessed;
            if (!ok || op.mProcessed != size)
            {
                mbWriteFailed = true;
                size = op.mProcessed;
            }
        }
    }
    const uint64_t end = s->mPos + s->mBufferFill;
    if (s->mSize < end)
        s->mSize = end;
    return size;
}

// --- Attach and close ------------------------------------------------------------------------------

bool MetaStream::Attach(const Ptr<DataStream>& stream, int mode, const MetaStreamParams& params)
{
    if (!stream || mode == eMetaStreamMode_Closed)
        return false;
    if (mode == eMetaStreamMode_Read)
    {
        mMode = eMetaStreamMode_Read;
        mStreamAddress = stream->GetAddress();
        SubStreamInfo* level = PushLevel();
        if (!level)
            return false;
        const uint64_t size = stream->GetSize();
        if (ReadHeader(*level, stream, 0, size, size, nullptr) != 1)
            return false;
        mStreamVersion = level->mHeaderVersion;
        if (!OpenSections(*level, stream, 0, false))
            return false;
        mStreamFlags = (mStreamFlags & ~eMetaStreamFlag_VersionsMatch) |
                       (level->mbVersionsMatch ? static_cast<uint32_t>(eMetaStreamFlag_VersionsMatch) : 0u);
        mpAttachedStream = stream;
        level->mCurrentSection = eSection_Default;
        UpdateCurrent();
        return true;
    }
    mMode = eMetaStreamMode_Write;
    mStreamVersion = 6;
    mStreamAddress = stream->GetAddress();
    mpAttachedStream = stream;
    SubStreamInfo* level = PushLevel();
    if (!level)
        return false;
    level->mbCompress = params.mbCompress;
    return SwitchToSection(eSection_Default);
}

bool MetaStream::AttachForWrite(const ResourceAddress* pAddress, const MetaStreamParams& params)
{
    mMode = eMetaStreamMode_Write;
    mStreamVersion = 6;
    mStreamAddress = pAddress ? *pAddress : ResourceAddress();
    SubStreamInfo* level = PushLevel();
    if (!level)
        return false;
    level->mbCompress = params.mbCompress;
    return SwitchToSection(eSection_Default);
}

bool MetaStream::Open(const ResourceAddressString& address, int mode, const MetaStreamParams& params)
{
    if (mode != eMetaStreamMode_Read && mode != eMetaStreamMode_Write)
        return false;
    const ResourceAddress* where = address.GetConcreteLocation();
    Ptr<ResourceConcreteLocation> location;
    if (where && !where->IsEmpty())
        location = ResourceConcreteLocationFindByAddress(*where);
    if (!location)
    {
        // Nothing to attach to: the stream holds a level in the mode asked until Close.
        mMode = mode;
        PushLevel();
        return false;
    }
    Ptr<DataStream> stream;
    if (mode == eMetaStreamMode_Read)
        stream = location->Open(Symbol(address.GetResourceName()), ResourceOpenMode::Read,
                                ResourceDisposition::OpenExisting);
    else
        stream = location->CreateResource(address.GetResourceName(), ResourceOpenMode::Write);
    if (!stream)
        return false;
    return Attach(stream, mode, params);
}

bool MetaStream::AttachDeferred(Ptr<DataStream>& head, Ptr<DataStream>& full, uint64_t& shortfall)
{
    shortfall = 0;
    if (!head || !full)
        return false;
    mMode = eMetaStreamMode_Read;
    mStreamAddress = full->GetAddress();
    SubStreamInfo* level = PushLevel();
    if (!level)
        return false;
    if (ReadHeader(*level, head, 0, full->GetSize(), head->GetSize(), &shortfall) != 1)
        return false;
    mStreamVersion = level->mHeaderVersion;
    // The async section lies beyond head. Compressed, its container reads the leading bytes that
    // head already holds from head, the rest from full.
    Ptr<DataStream> asyncSource = full;
    if (level->mSection[eSection_Async].mbCompressed)
        asyncSource = CreateCachedStream(WeakPtr<DataStream>(head.Get()), full);
    if (!asyncSource || !OpenSections(*level, head, 0, true, &asyncSource))
        return false;
    mStreamFlags = (mStreamFlags & ~eMetaStreamFlag_VersionsMatch) |
                   (level->mbVersionsMatch ? static_cast<uint32_t>(eMetaStreamFlag_VersionsMatch) : 0u);
    mpAttachedStream = full;
    level->mCurrentSection = eSection_Default;
    UpdateCurrent();
    return true;
}

void MetaStream::CompressSection(SectionInfo& s, JobWorker* worker)
{
    ContainerWriteParams params;
    params.mpDest = CreateMemoryStream(mStreamAddress, kSectionPageSize, nullptr);
    params.mpSource = s.mpStream;
    if (s.mSectionOffset != 0 || s.mpStream->GetSize() != s.mSize)
        params.mpSource = s.mpStream->CreateSubStream(s.mSectionOffset, s.mSize);
    params.mWindowSize = kCompressWindow;
    params.mbCompress = true;
    params.mbEncipher = false;
    params.mCompressionType = 0;
    if (!params.mpDest || !params.mpSource)
        return;
    // Without the job scheduler (or on any failure) the section stays uncompressed.
    const uint64_t written = WriteContainerStream(params, worker);
    if (written == 0 || written >= kMaxSectionSize)
        return;
    s.mpStream = params.mpDest;
    s.mSectionOffset = 0;
    s.mStoredSize = written;
    s.mbCompressed = true;
}

bool MetaStream::FinishLevel(SubStreamInfo& level, DCArray<uint8_t>& header, JobWorker* worker)
{
    bool ok = !mbWriteFailed;
    for (int32_t i = eSection_Default; i < eSection_Count; ++i)
    {
        SectionInfo& s = level.mSection[i];
        ok = FlushWrite(s) && ok;
        // Sizes are stored in 31 bits and blocks address them with 32-bit signed positions: a
        // section of 2 GiB or more could be written but never read back.
        if (s.mSize >= kMaxSectionSize)
        {
            EngineLog(LogLevel::Ordinary, "MetaStream", "MetaStream: section %d of %llu bytes is too large to store\n",
                      i, static_cast<unsigned long long>(s.mSize));
            ok = false;
        }
        s.mbCompressed = false;
        s.mStoredSize = s.mSize;
        if (ok && level.mbCompress && s.mpStream && s.mSize > kCompressThreshold)
            CompressSection(s, worker);
    }
    if (static_cast<uint32_t>(level.mVersionInfo.mSize) > kMaxClasses)
    {
        EngineLog(LogLevel::Ordinary, "MetaStream", "MetaStream: %d classes exceed the limit of %u\n",
                  level.mVersionInfo.mSize, kMaxClasses);
        ok = false;
    }
    if (!ok)
        return false;
    header.Truncate(0);
    const int32_t bytes = 20 + 12 * level.mVersionInfo.mSize;
    if (!header.AddCapacity(bytes - header.mCapacity > 0 ? bytes - header.mCapacity : 0))
        return false;
    auto put = [&header](const void* p, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            header.Push(static_cast<const uint8_t*>(p)[i]);
    };
    const uint32_t magic = kMagic6VSM;
    put(&magic, 4);
    for (int32_t i = eSection_Default; i < eSection_Count; ++i)
    {
        const SectionInfo& s = level.mSection[i];
        const uint32_t stored = static_cast<uint32_t>(s.mStoredSize) | (s.mbCompressed ? kCompressedBit : 0);
        put(&stored, 4);
    }
    const uint32_t count = static_cast<uint32_t>(level.mVersionInfo.mSize);
    put(&count, 4);
    for (int32_t i = 0; i < level.mVersionInfo.mSize; ++i)
    {
        put(&level.mVersionInfo[i].mTypeSymbolCrc, 8);
        put(&level.mVersionInfo[i].mVersionCrc, 4);
    }
    level.mSection[eSection_Header].mSize = static_cast<uint64_t>(header.mSize);
    level.mSection[eSection_Header].mStoredSize = static_cast<uint64_t>(header.mSize);
    return header.mSize == bytes;
}

uint64_t MetaStream::Close()
{
    if (mMode == eMetaStreamMode_Closed)
        return 0;
    ReportMessages();
    uint64_t result = 0;
    if (mMode == eMetaStreamMode_Write)
    {
        DCArray<uint8_t> header;
        SubStreamInfo* level = mSubStreams.mSize ? mSubStreams[0] : nullptr;
        if (level && mpAttachedStream && FinishLevel(*level, header))
        {
            DataStreamOp op;
            op.mpBuffer = header.mpStorage;
            op.mSize = static_cast<uint32_t>(header.mSize);
            op.mOffset = 0;
            bool ok = mpAttachedStream->Write(op) && op.mProcessed == op.mSize;
            uint64_t offset = op.mProcessed;
            for (int32_t i = eSection_Default; ok && i < eSection_Count; ++i)
            {
                SectionInfo& s = level->mSection[i];
                if (!s.mpStream || s.mStoredSize == 0)
                    continue;
                const uint64_t copied =
                    s.mpStream->CopyToStream(mpAttachedStream, offset, s.mSectionOffset, s.mStoredSize);
                ok = copied == s.mStoredSize;
                offset += copied;
            }
            result = ok ? offset : 0;
        }
    }
    else if (mSubStreams.mSize)
    {
        const SubStreamInfo* level = mSubStreams[0];
        for (int32_t i = 0; i < eSection_Count; ++i)
            result += level->mSection[i].mSize;
    }
    Detach();
    return result;
}

void MetaStream::CloseAndDetach(Ptr<DataStream>& out)
{
    out = nullptr;
    if (mMode == eMetaStreamMode_Closed)
        return;
    ReportMessages();
    DCArray<uint8_t> header;
    SubStreamInfo* level = mSubStreams.mSize ? mSubStreams[0] : nullptr;
    if (mMode == eMetaStreamMode_Write && level && FinishLevel(*level, header, mpCloseWorker))
    {
        Ptr<DataStream> combined = CreateMemoryStream(mStreamAddress, nullptr);
        bool ok = static_cast<bool>(combined);
        if (ok)
        {
            DataStreamOp op;
            op.mpBuffer = header.mpStorage;
            op.mSize = static_cast<uint32_t>(header.mSize);
            ok = combined->Write(op) && op.mProcessed == op.mSize;
        }
        for (int32_t i = eSection_Default; ok && i < eSection_Count; ++i)
        {
            SectionInfo& s = level->mSection[i];
            if (!s.mpStream || s.mStoredSize == 0)
                continue;
            Ptr<DataStream> part = s.mpStream;
            if (s.mSectionOffset != 0 || part->GetSize() != s.mStoredSize)
                part = part->CreateSubStream(s.mSectionOffset, s.mStoredSize);
            combined = part ? combined->Append(part) : Ptr<DataStream>();
            ok = static_cast<bool>(combined);
        }
        if (ok)
            out = combined;
    }
    Detach();
}

namespace
{
// Closes a MetaStream handed over by CloseAndDetachStreamAndCopyAsync and copies the combined
// stream to the target. It owns the MetaStream from its creation; the copy's handle is kept until
// the job goes, so that the job's result stays readable.
class CloseAndDetachJob : public Job
{
public:
    CloseAndDetachJob(std::unique_ptr<MetaStream> stream, const Ptr<DataStream>& target, uint64_t offset,
                      DataStreamPriority priority, float deadline)
        : Job(0, eStreamJobClass_Memory), mpStream(std::move(stream)), mpTarget(target), mOffset(offset),
          mPriority(priority), mDeadline(deadline)
    {
    }

    Job* Execute(JobWorker* worker) override
    {
        // Compression jobs run while this job waits for them.
        Ptr<DataStream> combined;
        mpStream->mpCloseWorker = worker;
        mpStream->CloseAndDetach(combined);
        mpStream->mpCloseWorker = nullptr;

        int32_t state = eStreamJobState_Failed;
        if (combined)
        {
            DataStreamCopyOp op;
            op.mpDest = mpTarget;
            op.mDestOffset = mOffset;
            op.mSrcOffset = 0;
            op.mSize = combined->GetSize();
            op.mbFinal = true;
            op.mPriority = mPriority;
            op.mDeadline = mDeadline;
            op.mpWorker = worker;
            mCopy = combined->AsyncCopy(op);
            if (!mCopy.IsEmpty())
                state = JobScheduler::Get()->Wait(mCopy, worker);
        }
        mpStream.reset();
        mpTarget = nullptr;
        combined = nullptr;
        SetState(state);
        return nullptr;
    }

    void* GetResult() override
    {
        Job* copy = mCopy.GetJob();
        return copy ? copy->GetResult() : nullptr;
    }

private:
    std::unique_ptr<MetaStream> mpStream;
    Ptr<DataStream> mpTarget;
    uint64_t mOffset;
    DataStreamPriority mPriority;
    float mDeadline;
    JobHandleBase mCopy;
};

JobHandleBase StaticJobHandle(JobScheduler* scheduler, int32_t state)
{
    return JobHandleBase::Adopt(scheduler->GetStaticJob(state));
}
} // namespace

JobHandleBase MetaStream::CloseAndDetachStreamAndCopyAsync(std::unique_ptr<MetaStream> stream,
                                                           const Ptr<DataStream>& target, uint64_t offset,
                                                           DataStreamPriority priority, float deadline)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (!scheduler)
        return JobHandleBase();
    // Nothing can be written: the caller sees a finished job that failed, never a success.
    if (!stream || !target || stream->mMode != eMetaStreamMode_Write)
        return StaticJobHandle(scheduler, eStreamJobState_Failed);
    stream->ReportMessages();
    CloseAndDetachJob* job =
        new (std::nothrow) CloseAndDetachJob(std::move(stream), target, offset, priority, deadline);
    if (!job)
        return StaticJobHandle(scheduler, eStreamJobState_OutOfMemory);
    SetStreamJobKey(job, priority, deadline, 0);
    return scheduler->EnqueueJob(JobHandleBase(), job);
}

// --- Sections --------------------------------------------------------------------------------------

bool MetaStream::SwitchToSection(int32_t index)
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!level || index < 0 || index >= eSection_Count)
        return false;
    SectionInfo& s = level->mSection[index];
    if (!s.mpStream && mMode == eMetaStreamMode_Write && s.mbEnabled)
    {
        s.mpStream = CreateMemoryStream(mStreamAddress, kSectionPageSize, nullptr);
        s.mSectionOffset = 0;
        s.mSize = 0;
        s.mPos = 0;
        if (!s.mpStream)
            mbWriteFailed = true;
    }
    if (!s.mpStream)
        return false;
    level->mCurrentSection = index;
    UpdateCurrent();
    return true;
}

bool MetaStream::BeginAsyncSection()
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!level || level->mCurrentSection != eSection_Default)
        return false;
    return SwitchToSection(eSection_Async);
}

void MetaStream::EndAsyncSection()
{
    SubStreamInfo* level = GetCurrentLevel();
    if (level && level->mCurrentSection == eSection_Async)
        SwitchToSection(eSection_Default);
}

bool MetaStream::HasAsyncSection()
{
    SubStreamInfo* level = GetCurrentLevel();
    return level && level->mSection[eSection_Async].mpStream;
}

bool MetaStream::BeginDebugSection()
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!level)
        return false;
    if (level->mCurrentSection == eSection_Default && level->mDebugDepth == 0)
    {
        if (!SwitchToSection(eSection_Debug))
            return false;
        level->mDebugDepth = 1;
        return true;
    }
    if (level->mCurrentSection == eSection_Debug && level->mDebugDepth > 0)
    {
        ++level->mDebugDepth;
        return true;
    }
    return false;
}

void MetaStream::EndDebugSection()
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!level || level->mCurrentSection != eSection_Debug || level->mDebugDepth <= 0)
        return;
    if (--level->mDebugDepth == 0)
        SwitchToSection(eSection_Default);
}

bool MetaStream::HasDebugSection()
{
    SubStreamInfo* level = GetCurrentLevel();
    return level && level->mSection[eSection_Debug].mpStream;
}

void MetaStream::DisableDebugSection()
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!level)
        return;
    SectionInfo& s = level->mSection[eSection_Debug];
    s.mpStream = nullptr;
    s.mSectionOffset = 0;
    s.mSize = 0;
    s.mPos = 0;
    s.mBufferFill = 0;
    s.mBufferPos = 0;
    s.mbEnabled = false;
    if (level->mCurrentSection == eSection_Debug)
    {
        // Leave the disabled section even when debug sections were nested.
        level->mDebugDepth = 1;
        EndDebugSection();
    }
}

uint64_t MetaStream::GetAsyncSectionOffset()
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!level)
        return 0;
    return level->mSection[eSection_Header].mSize + level->mSection[eSection_Default].mSize +
           level->mSection[eSection_Debug].mSize;
}

uint64_t MetaStream::GetSize()
{
    return mpCurrent ? mpCurrent->mSize : 0;
}

uint64_t MetaStream::GetPos()
{
    return mpCurrent ? LogicalPos(*mpCurrent) : 0;
}

uint64_t MetaStream::SetPos(uint64_t pos)
{
    return mpCurrent ? SetSectionPos(*mpCurrent, pos) : 0;
}

void MetaStream::Advance(int32_t delta)
{
    if (!mpCurrent)
        return;
    const uint64_t pos = LogicalPos(*mpCurrent);
    const uint64_t target = delta < 0 ? (pos >= static_cast<uint64_t>(-static_cast<int64_t>(delta)) ? pos + delta : 0)
                                      : pos + static_cast<uint64_t>(delta);
    SetSectionPos(*mpCurrent, target);
}

bool MetaStream::CountFits(int64_t count, uint32_t minBytesEach)
{
    if (mMode != eMetaStreamMode_Read || count <= 0)
        return true;
    if (!mpCurrent)
        return false;
    // What a block holds ends with the block: inside one, counts are held against its end.
    const uint64_t pos = LogicalPos(*mpCurrent);
    uint64_t end = mpCurrent->mSize;
    if (mpCurrent->mBlockStack.mSize > 0)
    {
        const uint64_t blockEnd = static_cast<uint32_t>(mpCurrent->mBlockStack[mpCurrent->mBlockStack.mSize - 1]);
        if (blockEnd < end)
            end = blockEnd;
    }
    const uint64_t left = end > pos ? end - pos : 0;
    return static_cast<uint64_t>(count) * minBytesEach <= left;
}

// --- Blocks ----------------------------------------------------------------------------------------

void MetaStream::BeginBlock()
{
    SectionInfo* s = mpCurrent;
    if (!s || mMode == eMetaStreamMode_Closed)
        return;
    const uint64_t p = LogicalPos(*s);
    int32_t value = static_cast<int32_t>(p);
    SerializeSignedLong(&value);
    int32_t entry;
    if (mMode == eMetaStreamMode_Read)
    {
        // The end is kept inside the section: a corrupt size never sends the reader outside it
        // nor backwards past the size field.
        uint64_t end = p + static_cast<uint32_t>(value);
        if (static_cast<uint32_t>(value) < 4)
            end = p + 4;
        if (end > s->mSize)
            end = s->mSize;
        entry = static_cast<int32_t>(end);
    }
    else
    {
        if (p >= kMaxSectionSize)
            mbWriteFailed = true;
        entry = static_cast<int32_t>(p);
    }
    s->mBlockStack.Push(entry);
}

void MetaStream::EndBlock()
{
    SectionInfo* s = mpCurrent;
    if (!s || s->mBlockStack.mSize == 0)
        return;
    const int32_t entry = s->mBlockStack[s->mBlockStack.mSize - 1];
    s->mBlockStack.RemoveLast();
    if (mMode == eMetaStreamMode_Write)
    {
        const uint64_t start = static_cast<uint32_t>(entry);
        const uint64_t end = LogicalPos(*s);
        const int32_t size = static_cast<int32_t>(end - start);
        if (start >= s->mPos)
        {
            // The size field is still in the write buffer: patch it there.
            std::memcpy(s->mBuffer + (start - s->mPos), &size, 4);
        }
        else
        {
            SetSectionPos(*s, start);
            int32_t value = size;
            WriteRaw(&value, 4);
            SetSectionPos(*s, end);
        }
    }
    else if (mMode == eMetaStreamMode_Read)
    {
        const uint64_t end = static_cast<uint32_t>(entry);
        if (LogicalPos(*s) != end)
            SetSectionPos(*s, end);
    }
}

void MetaStream::SkipToEndOfCurrentBlock()
{
    SectionInfo* s = mpCurrent;
    if (!s || s->mBlockStack.mSize == 0)
        return;
    SetSectionPos(*s, static_cast<uint32_t>(s->mBlockStack[s->mBlockStack.mSize - 1]));
}

int MetaStream::BeginTypeBlock(void*, const MetaClassDescription* pType, const MetaMemberDescription* pMember)
{
    const bool unblocked = (pType && (pType->mFlags & MetaClassDescription::eFlag_NoSizeBlock)) ||
                           (pMember && (pMember->mFlags & MetaMemberDescription::eFlag_NoSizeBlock));
    if (!unblocked)
        BeginBlock();
    return 0;
}

void MetaStream::EndTypeBlock(void*, const MetaClassDescription* pType, const MetaMemberDescription* pMember)
{
    const bool unblocked = (pType && (pType->mFlags & MetaClassDescription::eFlag_NoSizeBlock)) ||
                           (pMember && (pMember->mFlags & MetaMemberDescription::eFlag_NoSizeBlock));
    if (!unblocked)
        EndBlock();
}

void MetaStream::BeginObject(const char*, const void*) {}
void MetaStream::BeginObject(const Symbol&, const void*) {}
void MetaStream::EndObject(const char*) {}
void MetaStream::EndObject(const Symbol&) {}
int MetaStream::BeginAnonObject(const void*)
{
    return 0;
}
void MetaStream::EndAnonObject(int) {}
void MetaStream::SetObjectAsArrayType() {}

// --- Data ------------------------------------------------------------------------------------------

Symbol MetaStream::GetName()
{
    return mStreamAddress.GetName();
}

const MetaVersionInfo* MetaStream::FindVersionInfo(const MetaClassDescription* pDescription)
{
    return pDescription ? FindVersionInfoByCrc(pDescription->mHash) : nullptr;
}

const MetaVersionInfo* MetaStream::FindVersionInfoByCrc(uint64_t typeCrc)
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!level)
        return nullptr;
    for (int32_t i = 0; i < level->mVersionInfo.mSize; ++i)
    {
        if (level->mVersionInfo[i].mTypeSymbolCrc == typeCrc)
            return &level->mVersionInfo[i];
    }
    return nullptr;
}

uint32_t MetaStream::ReadData(void* pData, uint32_t size)
{
    return ReadRaw(pData, size);
}

uint32_t MetaStream::WriteData(const void* pData, uint32_t size)
{
    return WriteRaw(pData, size);
}

void MetaStream::ReadDataStream(Ptr<DataStream>& out, uint64_t size)
{
    out = nullptr;
    SectionInfo* s = mpCurrent;
    if (!s || !s->mpStream || mMode != eMetaStreamMode_Read)
        return;
    const uint64_t pos = LogicalPos(*s);
    const uint64_t left = s->mSize > pos ? s->mSize - pos : 0;
    if (size > left)
        size = left;
    out = s->mpStream->CreateSubStream(s->mSectionOffset + pos, size);
    s->mPos = pos + size;
    s->mBufferFill = 0;
    s->mBufferPos = 0;
}

void MetaStream::SerializeVersionInfo(const SerializedVersionInfo* pInfo)
{
    SubStreamInfo* level = GetCurrentLevel();
    if (!pInfo || !level)
        return;
    for (int32_t i = level->mVersionInfo.mSize - 1; i >= 0; --i)
    {
        if (level->mVersionInfo[i].mTypeSymbolCrc == pInfo->mTypeSymbolCrc)
            return;
    }
    MetaVersionInfo record;
    record.mTypeSymbolCrc = pInfo->mTypeSymbolCrc;
    record.mVersionCrc = pInfo->mVersionCrc;
    if (!level->mVersionInfo.Push(record))
        mbWriteFailed = true;
}

void MetaStream::SerializeFloat(float* pValue)
{
    Transfer(pValue, 4);
}
void MetaStream::SerializeDouble(double* pValue)
{
    Transfer(pValue, 8);
}
void MetaStream::SerializeSignedLong(int32_t* pValue)
{
    Transfer(pValue, 4);
}
void MetaStream::SerializeUnsignedLong(uint32_t* pValue)
{
    Transfer(pValue, 4);
}
void MetaStream::SerializeInt8(int8_t* pValue)
{
    Transfer(pValue, 1);
}
void MetaStream::SerializeUInt8(uint8_t* pValue)
{
    Transfer(pValue, 1);
}
void MetaStream::SerializeInt16(int16_t* pValue)
{
    Transfer(pValue, 2);
}
void MetaStream::SerializeUInt16(uint16_t* pValue)
{
    Transfer(pValue, 2);
}
void MetaStream::SerializeInt32(int32_t* pValue)
{
    Transfer(pValue, 4);
}
void MetaStream::SerializeUInt32(uint32_t* pValue)
{
    Transfer(pValue, 4);
}
void MetaStream::SerializeInt64(int64_t* pValue)
{
    Transfer(pValue, 8);
}
void MetaStream::SerializeUInt64(uint64_t* pValue)
{
    Transfer(pValue, 8);
}

void MetaStream::SerializeBytes(void* pData, uint32_t size)
{
    if (mMode == eMetaStreamMode_Read)
        ReadRaw(pData, size);
    else if (mMode == eMetaStreamMode_Write)
        WriteRaw(pData, size);
}

bool MetaStream::SerializeString(String* pValue)
{
    if (!pValue || mMode == eMetaStreamMode_Closed)
        return false;
    uint32_t length = static_cast<uint32_t>(pValue->length());
    if (mMode == eMetaStreamMode_Write)
    {
        Transfer(&length, 4);
        if (length)
            WriteRaw(pValue->c_str(), length);
        return true;
    }
    SectionInfo* s = mpCurrent;
    if (!s)
        return false;
    // Length and text are taken from the read buffer when they are there, as the typed transfers do.
    if (s->mBufferFill - s->mBufferPos >= 4)
    {
        std::memcpy(&length, s->mBuffer + s->mBufferPos, 4);
        s->mBufferPos += 4;
    }
    else if (ReadRaw(&length, 4) != 4)
        return false;
    // The length comes from the data: it must fit in what the section still holds (64-bit
    // arithmetic), otherwise the text would be made of bytes the file never had. A text wholly in
    // the read buffer is made of the section's own bytes, which the binary stream's check passes.
    const bool buffered = s->mBufferFill - s->mBufferPos >= length && IsBinaryStream();
    if (!buffered && !CountFits(length, 1))
    {
        // The data ends before the text does.
        ++mShortReads;
        SetSectionPos(*s, s->mSize);
        return false;
    }
    if (!pValue->resize(length))
        return false;
    if (s->mBufferFill - s->mBufferPos >= length)
    {
        if (length)
            std::memcpy(pValue->data(), s->mBuffer + s->mBufferPos, length);
        s->mBufferPos += length;
        return true;
    }
    const uint32_t got = ReadRaw(pValue->data(), length);
    if (got != length)
    {
        pValue->resize(got);
        return false;
    }
    return true;
}

bool MetaStream::ReadSymbolFromBuffers(Symbol* pValue)
{
    SubStreamInfo* level = GetCurrentLevel();
    SectionInfo* s = mpCurrent;
    if (!level || !s || s->mBufferFill - s->mBufferPos < 8)
        return false;
    // The text's length follows the checksum; from version 4 on it is in the debug section, which is
    // entered only from the default section (a debug section nested in another takes the general
    // path). Where the debug section cannot be entered (not kept while reading, or another
    // section is current) only the checksum is stored here.
    SectionInfo* lengthSection = s;
    uint32_t lengthAt = s->mBufferPos + 8;
    if (level->mHeaderVersion >= 4)
    {
        if (level->mCurrentSection == eSection_Debug && level->mDebugDepth > 0)
            return false;
        lengthSection = &level->mSection[eSection_Debug];
        const bool entersDebug =
            level->mCurrentSection == eSection_Default && level->mDebugDepth == 0 && lengthSection->mpStream;
        if (!entersDebug)
            lengthSection = nullptr;
        else
            lengthAt = lengthSection->mBufferPos;
    }
    if (lengthSection)
    {
        uint32_t length;
        if (lengthSection->mBufferFill < lengthAt || lengthSection->mBufferFill - lengthAt < 4)
            return false;
        std::memcpy(&length, lengthSection->mBuffer + lengthAt, 4);
        if (length != 0)
            return false;
    }
    uint64_t crc;
    std::memcpy(&crc, s->mBuffer + s->mBufferPos, 8);
    s->mBufferPos += 8;
    if (lengthSection)
        lengthSection->mBufferPos += 4;
    pValue->SetCRC(crc);
    return true;
}

bool MetaStream::WriteSymbolToBuffers(const Symbol& value)
{
    SubStreamInfo* level = GetCurrentLevel();
    SectionInfo* s = mpCurrent;
    if (!level || !s || !s->mpStream || kReadBufferSize - s->mBufferFill < 8)
        return false;
    // From version 4 on the text's length (0: the text is not kept) goes to the debug section,
    // entered from the default section only; a debug section not made yet is made by the general
    // path.
    SectionInfo* lengthSection = nullptr;
    if (mStreamVersion >= 4)
    {
        lengthSection = &level->mSection[eSection_Debug];
        if (level->mCurrentSection != eSection_Default || level->mDebugDepth != 0 || !lengthSection->mpStream ||
            kReadBufferSize - lengthSection->mBufferFill < 4)
            return false;
    }
    MetaStream::SerializeVersionInfo(GetSerializedVersionInfo(SymbolDescription()));
    const uint64_t crc = value.GetCRC();
    BinaryWriteNumber(&crc, 8);
    if (lengthSection)
    {
        std::memset(lengthSection->mBuffer + lengthSection->mBufferFill, 0, 4);
        lengthSection->mBufferFill += 4;
        const uint64_t end = lengthSection->mPos + lengthSection->mBufferFill;
        if (lengthSection->mSize < end)
            lengthSection->mSize = end;
    }
    return true;
}

void MetaStream::SerializeSymbol(Symbol* pValue)
{
    if (!pValue || mMode == eMetaStreamMode_Closed)
        return;
    if (mMode == eMetaStreamMode_Read && IsBinaryStream() && ReadSymbolFromBuffers(pValue))
        return;
    if (mMode == eMetaStreamMode_Write && IsBinaryStream() && WriteSymbolToBuffers(*pValue))
        return;
    if (mMode == eMetaStreamMode_Write)
        SerializeVersionInfo(GetSerializedVersionInfo(SymbolDescription()));
    uint64_t crc = pValue->GetCRC();
    SerializeUInt64(&crc);
    if (mMode == eMetaStreamMode_Read)
        pValue->SetCRC(crc);
    SubStreamInfo* level = GetCurrentLevel();
    const int32_t version = level && mMode == eMetaStreamMode_Read ? level->mHeaderVersion : mStreamVersion;
    if (version >= 4 && !BeginDebugSection())
        return;
    uint32_t length = 0;
    SerializeUnsignedLong(&length);
    if (mMode == eMetaStreamMode_Read && length != 0)
    {
        // Skip the text, never past the section's end.
        if (!CountFits(length, 1))
            SetPos(GetSize());
        else
            Advance(static_cast<int32_t>(length));
    }
    if (version >= 4)
        EndDebugSection();
}

void MetaStream::SerializeBool(bool* pValue)
{
    if (!pValue || mMode == eMetaStreamMode_Closed)
        return;
    if (mMode == eMetaStreamMode_Write)
    {
        uint8_t byte = *pValue ? '1' : '0';
        Transfer(&byte, 1);
        return;
    }
    uint8_t bytes[4] = {0, 0, 0, 0};
    // Most booleans sit in the read buffer: take the byte there, as the typed transfers do.
    SectionInfo* s = mpCurrent;
    if (s && s->mBufferPos < s->mBufferFill)
        bytes[0] = s->mBuffer[s->mBufferPos++];
    else if (ReadRaw(bytes, 1) != 1)
        return;
    if (bytes[0] == '0' || bytes[0] == '1')
    {
        *pValue = bytes[0] == '1';
        return;
    }
    // Older data stored booleans in 4 bytes.
    ReadRaw(bytes + 1, 3);
    *pValue = bytes[0] || bytes[1] || bytes[2] || bytes[3];
}

// --- Member handlers, messages, user values --------------------------------------------------------

void MetaStream::PushMemberHandler(MemberCallback callback, void* pUserData)
{
    MemberHandlerEntry entry;
    entry.mpCallback = callback;
    entry.mpUserData = pUserData;
    mMemberHandlers.Push(entry);
}

void MetaStream::PopMemberHandler()
{
    if (mMemberHandlers.mSize)
        mMemberHandlers.RemoveLast();
}

bool MetaStream::CallMemberHandler(const SerializedVersionMemberDesc* pMember)
{
    if (mMemberHandlers.mSize == 0)
        return false;
    const MemberHandlerEntry& entry = mMemberHandlers[mMemberHandlers.mSize - 1];
    return entry.mpCallback && entry.mpCallback(this, pMember, entry.mpUserData);
}

bool MetaStream::SkipToolStringMember(MetaStream* pStream, const SerializedVersionMemberDesc* pMember, void*)
{
    if (!pStream || !pMember || pMember->mName.Compare(String("mToolString")) != 0)
        return false;
    String text;
    MetaClassDescription* type = GetMetaClassDescription<String>();
    GetSerializeOperation(type)(&text, type, nullptr, pStream);
    return true;
}

void MetaStream::AddMessage(int kind, const String& text)
{
    Message message;
    message.mKind = kind;
    message.mText = text;
    mMessages.Push(message);
}

bool MetaStream::ReportMessages()
{
    bool error = false;
    for (int32_t i = 0; i < mMessages.mSize; ++i)
    {
        const Message& message = mMessages[i];
        error = error || message.mKind == 0;
        EngineLog(LogLevel::Report, "MetaStream", "%s%s\n",
                  message.mKind == 0 ? "ERROR: " : "WARNING: ", message.mText.c_str());
    }
    mMessages.Truncate(0);
    return error;
}

bool MetaStream::PushUserValue(uint64_t value)
{
    if (mUserValueCount >= kMaxUserValues)
        return false;
    mUserValues[mUserValueCount++] = value;
    return true;
}

void MetaStream::PopUserValue()
{
    if (mUserValueCount > 0)
        mUserValues[--mUserValueCount] = 0;
}

uint64_t MetaStream::GetUserValue() const
{
    return mUserValueCount > 0 ? mUserValues[mUserValueCount - 1] : 0;
}
