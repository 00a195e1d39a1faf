#include "render/QXGFXVertexState.h"

#include "core/diag/Diagnostics.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobScheduler.h"
#include "meta/MetaClassDescription.h"
#include "render/GFXVertexFormats.h"
#include "render/QXGFXBuffer.h"
#include "render/RenderFrameUpdateList.h"
#include "render/VertexLayoutCache.h"
#include "render/d3d11/GFXPlatformContext_DX11.h"
#include "streams/MetaStream.h"

#include <new>

namespace
{
constexpr const char* kVertexStateCategory = "VertexState";
constexpr int32_t kMaxVertexStateHandles = 20;
constexpr uint32_t kStoredAttributeBytes = 20; // five 32-bit members
constexpr uint32_t kStoredBufferBytes = 20;    // five 32-bit members
constexpr int32_t kStoredFormatCount = 42;     // vertex element formats 0..41

template <class T>
void SetStrongSlot(T*& slot, T* value)
{
    if (value != nullptr)
        value->ModifyRefCount(1);
    T* old = slot;
    slot = value;
    if (old != nullptr)
        old->ModifyRefCount(-1);
}

uint32_t VertexElementSize(int32_t format)
{
    const VertexFormatInfo* info = VertexFormatInfo::Get(format);
    return info != nullptr ? info->mSize : 0;
}

// Uploads the CPU copies of every buffer of a state on a job worker.
class QXMeshVertexStateCreateJob : public Job
{
public:
    explicit QXMeshVertexStateCreateJob(QXGFXVertexState* state) : Job(eJobFlag_Device, 1), mpState(state)
    {
        mpState->ModifyRefCount(1);
    }
    ~QXMeshVertexStateCreateJob() override { mpState->ModifyRefCount(-1); }

    Job* Execute(JobWorker*) override
    {
        SetState(UploadAll(*mpState) ? eJobState_Success : eJobState_Failed);
        return nullptr;
    }
    void* GetResult() override { return nullptr; }

    // Vertex buffers, then index buffers; every one is tried whatever came before.
    static bool UploadAll(QXGFXVertexState& state)
    {
        const int32_t token = BeginDeviceObjectCreation();
        bool ok = true;
        for (QXGFXBuffer* buffer : state.mpVertexBuffer)
            if (buffer != nullptr && !buffer->UploadCPUData())
                ok = false;
        for (QXGFXBuffer* buffer : state.mpIndexBuffer)
            if (buffer != nullptr && !buffer->UploadCPUData())
                ok = false;
        EndDeviceObjectCreation(token);
        return ok;
    }

private:
    QXGFXVertexState* mpState;
};

int32_t SerializeAttribute(MetaStream& stream, GFXPlatformAttributeParams& attribute)
{
    stream.SerializeInt32(&attribute.mAttribute);
    stream.SerializeInt32(&attribute.mFormat);
    stream.SerializeUInt32(&attribute.mAttributeIndex);
    stream.SerializeUInt32(&attribute.mBufferIndex);
    stream.SerializeUInt32(&attribute.mBufferOffset);
    if (!stream.IsRead())
        return eMetaOp_Succeed;
    attribute.mPerInstance = 0; // carried at run time, never stored
    if (attribute.mAttribute < eGFXPlatformAttribute_None || attribute.mAttribute > eGFXPlatformAttribute_TexCoord)
        return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kVertexStateCategory, "attribute kind %d",
                              attribute.mAttribute);
    if (attribute.mFormat < 0 || attribute.mFormat >= kStoredFormatCount)
        return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kVertexStateCategory, "attribute format %d",
                              attribute.mFormat);
    return eMetaOp_Succeed;
}

// The buffer's five members, then, when writing a buffer that keeps CPU data, its elements in the
// asynchronous data section.
int32_t SerializeBuffer(MetaStream& stream, QXGFXBuffer& buffer)
{
    int32_t resourceUsage = static_cast<int32_t>(buffer.mResourceUsage);
    int32_t bufferFormat = static_cast<int32_t>(buffer.mBufferFormat);
    stream.SerializeInt32(&resourceUsage);
    stream.SerializeInt32(&bufferFormat);
    stream.SerializeUInt32(&buffer.mBufferUsage);
    stream.SerializeUInt32(&buffer.mCount);
    stream.SerializeUInt32(&buffer.mStride);
    if (stream.IsRead())
    {
        buffer.mResourceUsage = static_cast<uint32_t>(resourceUsage);
        buffer.mBufferFormat = static_cast<uint32_t>(bufferFormat);
        if (bufferFormat < 0 || bufferFormat >= kStoredFormatCount)
            return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kVertexStateCategory, "buffer format %d", bufferFormat);
        // Buffer sizes are 32-bit everywhere below.
        if (uint64_t(buffer.mCount) * buffer.mStride > 0xFFFFFFFFu)
            return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kVertexStateCategory,
                                  "a buffer of %u elements of %u bytes", buffer.mCount, buffer.mStride);
        return eMetaOp_Succeed;
    }
    const uint64_t bytes = uint64_t(buffer.mCount) * buffer.mStride;
    if (buffer.GetCPUData() != nullptr && buffer.GetCPUDataCapacity() >= buffer.mCount && bytes > 0 &&
        bytes <= 0xFFFFFFFFu && stream.BeginAsyncSection())
    {
        stream.BeginBlock();
        stream.WriteData(buffer.GetCPUData(), static_cast<uint32_t>(bytes));
        stream.EndBlock();
        stream.EndAsyncSection();
    }
    return eMetaOp_Succeed;
}
} // namespace

QXGFXVertexState::QXGFXVertexState() = default;

QXGFXVertexState::~QXGFXVertexState()
{
    for (QXGFXBuffer*& buffer : mpVertexBuffer)
        SetStrongSlot<QXGFXBuffer>(buffer, nullptr);
    for (QXGFXBuffer*& buffer : mpIndexBuffer)
        SetStrongSlot<QXGFXBuffer>(buffer, nullptr);
    SetStrongSlot<QXGFXVertexState>(mpBaseState, nullptr);
    ReleaseJob();
}

void QXGFXVertexState::SetIndexBuffer(uint32_t slot, QXGFXBuffer* buffer)
{
    if (slot < kGFXMaxIndexBuffers)
        SetStrongSlot(mpIndexBuffer[slot], buffer);
}

void QXGFXVertexState::SetVertexBuffer(uint32_t slot, QXGFXBuffer* buffer)
{
    if (slot < kGFXMaxVertexBuffers)
        SetStrongSlot(mpVertexBuffer[slot], buffer);
}

void QXGFXVertexState::SetBaseState(QXGFXVertexState* base)
{
    SetStrongSlot(mpBaseState, base);
}

QXGFXVertexState* QXGFXVertexState::CreateDerived(QXGFXVertexState* source)
{
    if (source == nullptr)
        return nullptr;
    QXGFXVertexState* state = new (std::nothrow) QXGFXVertexState;
    if (state == nullptr)
        return nullptr;
    state->SetBaseState(source);
    state->mIndexBufferCount = source->mIndexBufferCount;
    state->mVertexBufferCount = source->mVertexBufferCount;
    state->mAttributeCount = source->mAttributeCount;
    for (uint32_t i = 0; i < kGFXMaxVertexAttributes; ++i)
        state->mAttributes[i] = source->mAttributes[i];
    for (uint32_t i = 0; i < kGFXMaxIndexBuffers; ++i)
    {
        state->SetIndexBuffer(i, source->mpIndexBuffer[i]);
        state->mpPlatformLayout[i] = source->mpPlatformLayout[i];
    }
    for (uint32_t i = 0; i < kGFXMaxVertexBuffers; ++i)
        state->SetVertexBuffer(i, source->mpVertexBuffer[i]);
    return state;
}

QXGFXBuffer* QXGFXVertexState::AddVertexBuffer(uint32_t vertexCount, const GFXPlatformVertexAttributeDesc* descs,
                                               uint32_t count, uint32_t resourceUsage, bool perInstance, int32_t* slots)
{
    if (mVertexBufferCount >= kGFXMaxVertexBuffers || (count > 0 && descs == nullptr))
        return nullptr;
    // Refuse before changing anything: the new pairs must fit the attribute slots.
    uint32_t newPairs = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        bool seen = FindAttribute(static_cast<int32_t>(descs[i].mAttribute), descs[i].mAttributeIndex) >= 0;
        for (uint32_t j = 0; j < i && !seen; ++j)
            seen = descs[j].mAttribute == descs[i].mAttribute && descs[j].mAttributeIndex == descs[i].mAttributeIndex;
        if (!seen)
            ++newPairs;
    }
    if (newPairs > kGFXMaxVertexAttributes - mAttributeCount)
        return nullptr;
    uint64_t stride = 0;
    for (uint32_t i = 0; i < count; ++i)
        stride = (stride + VertexElementSize(static_cast<int32_t>(descs[i].mFormat)) + 3) / 4 * 4;
    QXGFXBuffer* buffer = CreateVertexBuffer(vertexCount, static_cast<uint32_t>(stride), resourceUsage);
    if (buffer == nullptr)
        return nullptr;

    const uint32_t bufferSlot = mVertexBufferCount++;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t slot = AddAttribute(static_cast<int32_t>(descs[i].mAttribute), descs[i].mAttributeIndex);
        GFXPlatformAttributeParams& attribute = mAttributes[slot];
        attribute.mBufferIndex = bufferSlot;
        attribute.mBufferOffset = offset;
        attribute.mFormat = static_cast<int32_t>(descs[i].mFormat);
        attribute.mPerInstance = perInstance ? 1u : 0u;
        offset = (offset + VertexElementSize(attribute.mFormat) + 3) / 4 * 4;
        if (slots != nullptr)
            slots[i] = slot;
    }
    SetVertexBuffer(bufferSlot, buffer);
    UpdatePlatformLayouts();
    return buffer;
}

int32_t QXGFXVertexState::AddAttribute(int32_t kind, uint32_t index)
{
    const int32_t found = FindAttribute(kind, index);
    if (found >= 0)
        return found;
    if (mAttributeCount >= kGFXMaxVertexAttributes)
        return -1;
    GFXPlatformAttributeParams& attribute = mAttributes[mAttributeCount];
    attribute = GFXPlatformAttributeParams{};
    attribute.mAttribute = kind;
    attribute.mAttributeIndex = index;
    return static_cast<int32_t>(mAttributeCount++);
}

int32_t QXGFXVertexState::CopyAttribute(int32_t sourceKind, uint32_t sourceIndex, int32_t targetKind,
                                        uint32_t targetIndex)
{
    const int32_t source = FindAttribute(sourceKind, sourceIndex);
    if (source < 0)
        return -1;
    const int32_t target = FindAttribute(targetKind, targetIndex);
    if (target >= 0)
        return target;
    if (mAttributeCount >= kGFXMaxVertexAttributes)
        return -1;
    const int32_t slot = static_cast<int32_t>(mAttributeCount++);
    mAttributes[slot] = mAttributes[source];
    mAttributes[slot].mAttribute = targetKind;
    mAttributes[slot].mAttributeIndex = targetIndex;
    UpdatePlatformLayouts();
    return slot;
}

int32_t QXGFXVertexState::FindBuffer(QXGFXBuffer* buffer)
{
    const int32_t found = FindIndexBufferSlot(buffer);
    if (found >= 0 || buffer == nullptr)
        return found;
    if (mIndexBufferCount >= kGFXMaxIndexBuffers)
        return -1;
    SetIndexBuffer(mIndexBufferCount, buffer);
    return static_cast<int32_t>(mIndexBufferCount++);
}

int32_t QXGFXVertexState::FindOrAddVertexBuffer(QXGFXBuffer* buffer)
{
    const int32_t found = FindVertexBufferSlot(buffer);
    if (found >= 0 || buffer == nullptr)
        return found;
    if (mVertexBufferCount >= kGFXMaxVertexBuffers)
        return -1;
    SetVertexBuffer(mVertexBufferCount, buffer);
    return static_cast<int32_t>(mVertexBufferCount++);
}

bool QXGFXVertexState::MergeBuffers(const QXGFXVertexState& other)
{
    // Refuse before changing anything when the other state's buffers or attributes do not fit.
    uint32_t newBuffers = 0;
    for (uint32_t i = 0; i < other.mVertexBufferCount; ++i)
    {
        QXGFXBuffer* buffer = other.mpVertexBuffer[i];
        bool seen = buffer == nullptr || FindVertexBufferSlot(buffer) >= 0;
        for (uint32_t j = 0; j < i && !seen; ++j)
            seen = other.mpVertexBuffer[j] == buffer;
        if (!seen)
            ++newBuffers;
    }
    uint32_t newPairs = 0;
    for (uint32_t i = 0; i < other.mAttributeCount; ++i)
        if (FindAttribute(other.mAttributes[i].mAttribute, other.mAttributes[i].mAttributeIndex) < 0)
            ++newPairs;
    if (newBuffers > kGFXMaxVertexBuffers - mVertexBufferCount || newPairs > kGFXMaxVertexAttributes - mAttributeCount)
        return false;

    int32_t map[kGFXMaxVertexBuffers];
    for (uint32_t i = 0; i < kGFXMaxVertexBuffers; ++i)
        map[i] = i < other.mVertexBufferCount ? FindOrAddVertexBuffer(other.mpVertexBuffer[i]) : -1;
    for (uint32_t i = 0; i < other.mAttributeCount; ++i)
    {
        const GFXPlatformAttributeParams& from = other.mAttributes[i];
        const int32_t slot = AddAttribute(from.mAttribute, from.mAttributeIndex);
        GFXPlatformAttributeParams& to = mAttributes[slot];
        to.mBufferOffset = from.mBufferOffset;
        to.mFormat = from.mFormat;
        to.mBufferIndex = from.mBufferIndex < kGFXMaxVertexBuffers && map[from.mBufferIndex] >= 0
                              ? static_cast<uint32_t>(map[from.mBufferIndex])
                              : from.mBufferIndex;
    }
    if (other.mIndexBufferCount > mIndexBufferCount)
        mIndexBufferCount = other.mIndexBufferCount;
    for (uint32_t i = 0; i < other.mIndexBufferCount; ++i)
        if (other.mpIndexBuffer[i] != nullptr)
            SetIndexBuffer(i, other.mpIndexBuffer[i]);
    UpdatePlatformLayouts();
    return true;
}

GFXPlatformVertexLayout QXGFXVertexState::MakeLayoutKey(uint32_t indexSlot) const
{
    GFXPlatformVertexLayout key;
    for (uint32_t i = 0; i < mVertexBufferCount && i < kGFXMaxVertexBuffers; ++i)
        key.mStrides[i] = mpVertexBuffer[i] != nullptr ? mpVertexBuffer[i]->mStride : 0;
    for (uint32_t i = 0; i < mAttributeCount && i < kGFXMaxVertexAttributes; ++i)
        key.mAttributes[i] = mAttributes[i];
    const QXGFXBuffer* index = indexSlot < kGFXMaxIndexBuffers ? mpIndexBuffer[indexSlot] : nullptr;
    key.mIndexFormat = index != nullptr ? index->mBufferFormat : 0;
    key.mVertexCountPerInstance = mVertexCountPerInstance;
    key.mVertexBufferCount = mVertexBufferCount;
    key.mAttributeCount = mAttributeCount;
    return key;
}

void QXGFXVertexState::UpdatePlatformLayouts()
{
    for (const GFXPlatformVertexLayout*& layout : mpPlatformLayout)
        layout = nullptr;
    for (uint32_t i = 0; i < mIndexBufferCount && i < kGFXMaxIndexBuffers; ++i)
        mpPlatformLayout[i] = GetSharedVertexLayout(MakeLayoutKey(i));
}

int32_t QXGFXVertexState::FindAttribute(int32_t kind, uint32_t index) const
{
    for (uint32_t i = 0; i < mAttributeCount && i < kGFXMaxVertexAttributes; ++i)
        if (mAttributes[i].mAttribute == kind && mAttributes[i].mAttributeIndex == index)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t QXGFXVertexState::FindIndexBufferSlot(const QXGFXBuffer* buffer) const
{
    for (uint32_t i = 0; i < mIndexBufferCount && i < kGFXMaxIndexBuffers; ++i)
        if (mpIndexBuffer[i] == buffer)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t QXGFXVertexState::FindVertexBufferSlot(const QXGFXBuffer* buffer) const
{
    for (uint32_t i = 0; i < mVertexBufferCount && i < kGFXMaxVertexBuffers; ++i)
        if (mpVertexBuffer[i] == buffer)
            return static_cast<int32_t>(i);
    return -1;
}

const GFXPlatformAttributeParams* QXGFXVertexState::FindAttributeWithUsage(uint32_t usage, int32_t kind,
                                                                           uint32_t index) const
{
    for (const GFXPlatformAttributeParams& attribute : mAttributes)
    {
        if (attribute.mAttribute != kind || attribute.mAttributeIndex != index ||
            attribute.mBufferIndex >= kGFXMaxVertexBuffers)
            continue;
        const QXGFXBuffer* buffer = mpVertexBuffer[attribute.mBufferIndex];
        if (buffer != nullptr && (buffer->mBufferUsage & usage) == usage)
            return &attribute;
    }
    return nullptr;
}

QXGFXBuffer* QXGFXVertexState::FindAttributeBuffer(uint32_t usage, int32_t kind, uint32_t index) const
{
    const GFXPlatformAttributeParams* attribute = FindAttributeWithUsage(usage, kind, index);
    return attribute != nullptr ? mpVertexBuffer[attribute->mBufferIndex] : nullptr;
}

QXGFXBuffer* QXGFXVertexState::FindVertexBufferWithUsage(uint32_t usage) const
{
    for (uint32_t i = 0; i < mVertexBufferCount && i < kGFXMaxVertexBuffers; ++i)
        if (mpVertexBuffer[i] != nullptr && (mpVertexBuffer[i]->mBufferUsage & usage) == usage)
            return mpVertexBuffer[i];
    return nullptr;
}

uint32_t QXGFXVertexState::GetMaxVertexCount() const
{
    uint32_t most = 0;
    for (uint32_t i = 0; i < mVertexBufferCount && i < kGFXMaxVertexBuffers; ++i)
        if (mpVertexBuffer[i] != nullptr && mpVertexBuffer[i]->mCount > most)
            most = mpVertexBuffer[i]->mCount;
    return most;
}

uint64_t QXGFXVertexState::GetMemorySize() const
{
    uint64_t total = 0;
    for (uint32_t i = 0; i < mVertexBufferCount && i < kGFXMaxVertexBuffers; ++i)
        if (mpVertexBuffer[i] != nullptr)
            total += mpVertexBuffer[i]->GetGPUSize();
    for (uint32_t i = 0; i < mIndexBufferCount && i < kGFXMaxIndexBuffers; ++i)
        if (mpIndexBuffer[i] != nullptr)
            total += mpIndexBuffer[i]->GetGPUSize();
    return total;
}

bool QXGFXVertexState::GetAttributeData(GFXPlatformAttributeData& out, int32_t kind, uint32_t index) const
{
    const int32_t slot = FindAttribute(kind, index);
    if (slot < 0 || mAttributes[slot].mBufferIndex >= kGFXMaxVertexBuffers)
        return false;
    QXGFXBuffer* buffer = mpVertexBuffer[mAttributes[slot].mBufferIndex];
    if (buffer == nullptr || buffer->GetCPUData() == nullptr || buffer->Wait() != 0)
        return false;
    out.mpData = static_cast<const unsigned char*>(buffer->GetCPUData()) + mAttributes[slot].mBufferOffset;
    out.mFormat = static_cast<uint32_t>(mAttributes[slot].mFormat);
    out.mStride = buffer->mStride;
    return true;
}

bool QXGFXVertexState::GetIndexData(GFXPlatformAttributeData& out, uint32_t slot) const
{
    if (slot >= mIndexBufferCount || slot >= kGFXMaxIndexBuffers)
        return false;
    QXGFXBuffer* buffer = mpIndexBuffer[slot];
    if (buffer == nullptr || buffer->GetCPUData() == nullptr || buffer->Wait() != 0)
        return false;
    out.mpData = buffer->GetCPUData();
    out.mFormat = buffer->mBufferFormat;
    out.mStride = 0;
    return true;
}

void QXGFXVertexState::DropCreationReference(void* state)
{
    static_cast<QXGFXVertexState*>(state)->ModifyRefCount(-1);
}

void QXGFXVertexState::AssignCreation(const JobHandleBase* handles, int32_t count)
{
    JobHandleBase combined;
    if (count == 1)
    {
        combined = handles[0];
    }
    else
    {
        Job* jobs[kMaxVertexStateHandles * 4];
        int32_t jobCount = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Job* const* list = handles[i].GetJobs();
            for (int32_t j = 0;
                 list != nullptr && j < handles[i].GetJobCount() && jobCount < kMaxVertexStateHandles * 4; ++j)
                jobs[jobCount++] = list[j];
        }
        if (!combined.SetJobs(jobs, jobCount))
            combined = handles[0]; // no memory for the combined record: wait for the first at least
    }
    ModifyRefCount(1);
    AssignJob(combined, &DropCreationReference, this);
}

bool QXGFXVertexState::Create(RenderFrameUpdateList* list)
{
    JobScheduler* scheduler = JobScheduler::Get();
    QXMeshVertexStateCreateJob* job =
        scheduler != nullptr ? new (std::nothrow) QXMeshVertexStateCreateJob(this) : nullptr;
    if (job != nullptr)
    {
        const JobHandleBase handle = SubmitJob(job);
        ModifyRefCount(1);
        AssignJob(handle, &DropCreationReference, this);
    }
    else
    {
        // Without workers the buffers are made here; a failure is retried when a frame prepares it.
        QXMeshVertexStateCreateJob::UploadAll(*this);
    }
    Prepare(list);
    return true;
}

void QXGFXVertexState::Prepare(RenderFrameUpdateList* list)
{
    if (list == nullptr)
        return;
    SetLastUsedFrame(static_cast<uint32_t>(list->GetFrameNumber()));
    for (QXGFXVertexState* state = this; state != nullptr; state = state->mpBaseState)
        if (!state->IsDone())
            list->AddBufferCreation(state, &QXGFXVertexState::StartBufferCreation, state);
}

bool QXGFXVertexState::StartBufferCreation(JobOwnerBase* owner, void*)
{
    if (owner == nullptr)
        return false;
    QXGFXVertexState* state = static_cast<QXGFXVertexState*>(static_cast<JobOwner<QXGFXVertexState>*>(owner));
    JobHandleBase handles[kMaxVertexStateHandles];
    int32_t count = 0;
    auto start = [&](QXGFXBuffer* buffer) {
        if (buffer == nullptr || buffer->Wait() == 0)
            return;
        JobHandleBase handle = buffer->CreateAsync();
        if (!handle.IsEmpty() && count < kMaxVertexStateHandles)
            handles[count++] = handle;
    };
    for (QXGFXBuffer* buffer : state->mpIndexBuffer)
        start(buffer);
    for (QXGFXBuffer* buffer : state->mpVertexBuffer)
        start(buffer);
    if (count == 0)
        return false;
    state->AssignCreation(handles, count);
    return true;
}

int32_t QXGFXVertexState::Serialize(MetaStream& stream)
{
    const bool reading = stream.IsRead();
    stream.SerializeUInt32(&mVertexCountPerInstance);
    stream.SerializeUInt32(&mIndexBufferCount);
    stream.SerializeUInt32(&mVertexBufferCount);
    stream.SerializeUInt32(&mAttributeCount);
    if (reading)
    {
        // The arrays are fixed: counts past them cannot be held.
        if (mIndexBufferCount > kGFXMaxIndexBuffers || mVertexBufferCount > kGFXMaxVertexBuffers ||
            mAttributeCount > kGFXMaxVertexAttributes)
        {
            mIndexBufferCount = mVertexBufferCount = mAttributeCount = 0;
            return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kVertexStateCategory, "counts past the state's slots");
        }
        const int64_t records = int64_t(mAttributeCount) * kStoredAttributeBytes +
                                int64_t(mIndexBufferCount + mVertexBufferCount) * kStoredBufferBytes;
        if (!stream.CountFits(records, 1))
        {
            mIndexBufferCount = mVertexBufferCount = mAttributeCount = 0;
            return RefuseDataWith(int32_t(eMetaOp_Fail), kVertexStateCategory,
                                  "attributes and buffers past the bytes left");
        }
        for (GFXPlatformAttributeParams& attribute : mAttributes)
            attribute = GFXPlatformAttributeParams{};
    }
    for (uint32_t i = 0; i < mAttributeCount; ++i)
    {
        const int32_t result = SerializeAttribute(stream, mAttributes[i]);
        if (result != eMetaOp_Succeed)
            return result;
    }
    auto buffers = [&](QXGFXBuffer** slots, uint32_t count) -> int32_t {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (reading)
            {
                QXGFXBuffer* fresh = new (std::nothrow) QXGFXBuffer;
                if (fresh == nullptr)
                    return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kVertexStateCategory, "no memory for a buffer");
                SetStrongSlot(slots[i], fresh);
            }
            if (slots[i] == nullptr)
                continue;
            const int32_t result = SerializeBuffer(stream, *slots[i]);
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    };
    int32_t result = buffers(mpIndexBuffer, mIndexBufferCount);
    if (result == eMetaOp_Succeed)
        result = buffers(mpVertexBuffer, mVertexBufferCount);
    if (result != eMetaOp_Succeed || !reading)
        return result;

    UpdatePlatformLayouts();
    JobHandleBase handles[kMaxVertexStateHandles];
    int32_t count = 0;
    if (stream.HasAsyncSection() && stream.BeginAsyncSection())
    {
        auto load = [&](QXGFXBuffer* buffer) {
            if (buffer == nullptr)
                return;
            JobHandleBase handle = buffer->LoadAsync(stream);
            if (!handle.IsEmpty() && count < kMaxVertexStateHandles)
                handles[count++] = handle;
        };
        for (uint32_t i = 0; i < mIndexBufferCount; ++i)
            load(mpIndexBuffer[i]);
        for (uint32_t i = 0; i < mVertexBufferCount; ++i)
            load(mpVertexBuffer[i]);
        stream.EndAsyncSection();
    }
    if (count > 0)
        AssignCreation(handles, count);
    return eMetaOp_Succeed;
}

uint32_t HashVertexAttributes(const GFXPlatformVertexAttributeDesc* descs, uint32_t count)
{
    uint32_t hash = 0x811C9DC5u;
    for (uint32_t i = 0; i < count && descs != nullptr; ++i)
        for (uint32_t word : {descs[i].mFormat, descs[i].mAttribute, descs[i].mAttributeIndex})
            hash = (hash * 16777619u) ^ word;
    return hash;
}

JobHandleBase SubmitJob(Job* job)
{
    JobScheduler* scheduler = JobScheduler::Get();
    if (scheduler == nullptr || job == nullptr)
        return JobHandleBase();
    return scheduler->EnqueueJob(JobHandleBase(), job);
}
