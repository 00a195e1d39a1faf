#include "animation/QXVertexSampleDataBase.h"

#include <cmath>
#include <cstring>

#include "core/Assert.h"
#include "core/diag/Diagnostics.h"
#include "core/memory/QXAllocator.h"
#include "meta/MetaDescriptionTables.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{

QXHeapAllocator sVertexHeapAllocator;

int64_t SampleBytes(int64_t count, int32_t sampleSize)
{
    return count * sampleSize;
}

} // namespace

IQXAllocator* QXVertexSampleDataBase::GetHeapAllocator()
{
    return &sVertexHeapAllocator;
}

QXVertexSampleDataBase* QXVertexSampleDataBase::NewRecord(IQXAllocator* allocator)
{
    return new QXVertexSampleDataBase(allocator);
}

void QXVertexSampleDataBase::ModifyRefCount(int32_t delta)
{
    const int32_t count = mRefCount.fetch_add(delta, std::memory_order_acq_rel) + delta;
    ENGINE_ASSERT(count >= 0);
    if (count == 0)
        delete this;
}

QXVertexSampleDataBase* QXVertexSampleDataBase::Create(Ptr<QXVertexSampleDataBase>& pointer)
{
    if (pointer == nullptr)
        pointer = NewRecord(GetHeapAllocator());
    return pointer.Get();
}

QXVertexSampleDataBase* QXVertexSampleDataBase::MakeUnique(Ptr<QXVertexSampleDataBase>& pointer,
                                                           IQXAllocator* allocator)
{
    QXVertexSampleDataBase* current = pointer.Get();
    if (current != nullptr && current->GetRefCount() < 2)
        return current;
    QXVertexSampleDataBase* copy = NewRecord(allocator);
    if (copy == nullptr)
        return nullptr;
    if (current != nullptr)
    {
        copy->mVertSize = current->mVertSize;
        const int64_t bytes = SampleBytes(current->mNumVerts, current->mVertSize);
        if (bytes > 0)
        {
            copy->mpSamples = static_cast<uint8_t*>(allocator->Allocate(static_cast<int32_t>(bytes)));
            if (copy->mpSamples == nullptr)
            {
                delete copy;
                return nullptr;
            }
            std::memcpy(copy->mpSamples, current->mpSamples, static_cast<size_t>(bytes));
        }
        copy->mNumVerts = current->mNumVerts;
    }
    pointer = copy;
    return copy;
}

QXVertexSampleDataBase* QXVertexSampleDataBase::MakeUniquePosition(Ptr<QXVertexSampleDataBase>& pointer)
{
    return MakeUnique(pointer, GetHeapAllocator());
}

QXVertexSampleDataBase* QXVertexSampleDataBase::MakeUniqueNormal(Ptr<QXVertexSampleDataBase>& pointer)
{
    return MakeUnique(pointer, GetHeapAllocator());
}

bool QXVertexSampleDataBase::CopySamples(Ptr<QXVertexSampleDataBase>& destination, const QXVertexSampleDataBase* source)
{
    // A buffer held once and copied onto itself is already the copy; a shared one is copied below
    // (its other holder keeps the source alive while it is read).
    if (source != nullptr && source == destination.Get() && source->GetRefCount() < 2)
        return true;
    QXVertexSampleDataBase* target = MakeUnique(destination, GetHeapAllocator());
    const int32_t count = source != nullptr ? source->mNumVerts : 0;
    if (target == nullptr || !target->Resize(count))
        return false;
    if (count > 0)
        std::memcpy(target->mpSamples, source->mpSamples, static_cast<size_t>(SampleBytes(count, target->mVertSize)));
    return true;
}

bool QXVertexSampleDataBase::Resize(int32_t n)
{
    if (n == mNumVerts)
        return true;
    if (n < 0 || mpAllocator == nullptr)
        return false;
    const int64_t bytes = SampleBytes(n, mVertSize);
    uint8_t* samples = nullptr;
    if (bytes > 0)
    {
        if (bytes > INT32_MAX)
            return false;
        samples = static_cast<uint8_t*>(mpAllocator->Allocate(static_cast<int32_t>(bytes)));
        if (samples == nullptr)
            return false;
        const int64_t kept = SampleBytes(n < mNumVerts ? n : mNumVerts, mVertSize);
        if (kept > 0)
            std::memcpy(samples, mpSamples, static_cast<size_t>(kept));
        std::memset(samples + kept, 0, static_cast<size_t>(bytes - kept));
    }
    FreeSamples();
    mpSamples = samples;
    mNumVerts = n;
    return true;
}

void QXVertexSampleDataBase::SetSample(int32_t i, const void* source)
{
    std::memcpy(GetPosition(i), source, static_cast<size_t>(mVertSize));
}

bool QXVertexSampleDataBase::Equals(const QXVertexSampleDataBase& other) const
{
    if (mNumVerts != other.mNumVerts || mVertSize != other.mVertSize)
        return false;
    const int64_t bytes = SampleBytes(mNumVerts, mVertSize);
    return bytes <= 0 || std::memcmp(mpSamples, other.mpSamples, static_cast<size_t>(bytes)) == 0;
}

void QXVertexSampleDataBase::FreeSamples()
{
    if (mpSamples != nullptr && mpAllocator != nullptr)
        mpAllocator->Free(mpSamples);
    mpSamples = nullptr;
}

template <class Op>
bool QXVertexSampleDataBase::CombineWith(const QXVertexSampleDataBase& source, Op op)
{
    if (source.mNumVerts <= 0 || source.mpSamples == nullptr)
        return true;
    // Buffers of another sample size are refused when read, so both hold three floats.
    ENGINE_ASSERT(mVertSize == kSampleBytes && source.mVertSize == kSampleBytes);
    if (mNumVerts < source.mNumVerts && !Resize(source.mNumVerts))
        return false;
    for (int32_t i = 0; i < source.mNumVerts; ++i)
    {
        float* target = GetPosition(i);
        const float* from = source.GetPosition(i);
        for (int c = 0; c < 3; ++c)
            target[c] = op(target[c], from[c]);
    }
    return true;
}

bool QXVertexSampleDataBase::AddScaled(const QXVertexSampleDataBase& source, float weight)
{
    return CombineWith(source, [weight](float v, float s) { return v + weight * s; });
}

bool QXVertexSampleDataBase::Lerp(const QXVertexSampleDataBase& source, float t)
{
    return CombineWith(source, [t](float v, float s) { return v + (s - v) * t; });
}

bool QXVertexSampleDataBase::Add(const QXVertexSampleDataBase& source)
{
    return CombineWith(source, [](float v, float s) { return v + s; });
}

bool QXVertexSampleDataBase::Subtract(const QXVertexSampleDataBase& source)
{
    return CombineWith(source, [](float v, float s) { return v - s; });
}

void QXVertexSampleDataBase::NormalizeNormals()
{
    for (int32_t i = 0; i < mNumVerts; ++i)
    {
        float* v = GetNormal(i);
        const float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        if (s - 1e-20f >= 0.0f)
        {
            const float scale = 1.0f / std::sqrt(s);
            for (int c = 0; c < 3; ++c)
                v[c] *= scale;
        }
    }
}

// --- Description and stored form ------------------------------------------------------------------

namespace
{

// A refused buffer is left empty, so that no count ever describes samples it does not hold.
int32_t RefuseVertexSamples(QXVertexSampleDataBase& data, int32_t result, const char* pReason)
{
    data.FreeSamples();
    data.mNumVerts = 0;
    data.mVertSize = QXVertexSampleDataBase::kSampleBytes;
    return RefuseDataWith<int32_t>(result, "QXVertexSampleDataBase", "%s", pReason);
}

// The count and the sample size member by member, then the samples as one raw block.
int32_t SerializeVertexSampleData(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pContext,
                                  void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* data = static_cast<QXVertexSampleDataBase*>(pObj);
    if (data == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    if (!stream->IsRead())
    {
        const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pContext, pUserData);
        if (result != eMetaOp_Succeed)
            return result;
        const int64_t bytes = SampleBytes(data->mNumVerts, data->mVertSize);
        if (bytes > 0 && data->mpSamples != nullptr)
            stream->SerializeBytes(data->mpSamples, static_cast<uint32_t>(bytes));
        return eMetaOp_Succeed;
    }
    data->FreeSamples();
    const int32_t result = MetaOperation_SerializeDefault(pObj, pType, pContext, pUserData);
    if (result != eMetaOp_Succeed)
        return RefuseVertexSamples(*data, result, "the sample count or size did not read");
    if (data->mVertSize != QXVertexSampleDataBase::kSampleBytes)
        return RefuseVertexSamples(*data, eMetaOp_Fail, "a sample is not three floats");
    if (data->mNumVerts < 0 || data->mNumVerts > QXVertexSampleDataBase::kMaxStoredSamples)
        return RefuseVertexSamples(*data, eMetaOp_Fail, "the sample count is out of range");
    const int64_t bytes = SampleBytes(data->mNumVerts, data->mVertSize);
    if (bytes == 0)
        return eMetaOp_Succeed;
    // One block of that many bytes must follow.
    if (!stream->CountFits(1, static_cast<uint32_t>(bytes)))
        return RefuseVertexSamples(*data, eMetaOp_Fail, "more samples than the data holds");
    if (data->mpAllocator == nullptr)
        return RefuseVertexSamples(*data, eMetaOp_Fail, "the buffer has no allocator");
    data->mpSamples = static_cast<uint8_t*>(data->mpAllocator->Allocate(static_cast<int32_t>(bytes)));
    if (data->mpSamples == nullptr)
        return RefuseVertexSamples(*data, eMetaOp_OutOfMemory, "no memory for the samples");
    if (stream->ReadData(data->mpSamples, static_cast<uint32_t>(bytes)) != static_cast<uint32_t>(bytes))
        return RefuseVertexSamples(*data, eMetaOp_Fail, "the samples are cut off");
    return eMetaOp_Succeed;
}

// Records are made only through their counted pointers: the description creates, copies and
// destroys nothing.
void* NewNoVertexSampleData()
{
    return nullptr;
}
void IgnoreVertexSampleData(void*) {}
void IgnoreVertexSampleDataCopy(void*, const void*) {}

constexpr MetaObjectFunctions kVertexSampleDataFunctions = [] {
    MetaObjectFunctions functions;
    functions.mpNew = &NewNoVertexSampleData;
    functions.mpConstruct = &IgnoreVertexSampleData;
    functions.mpCopyConstruct = &IgnoreVertexSampleDataCopy;
    functions.mpDestroy = &IgnoreVertexSampleData;
    return functions;
}();

void DescribeVertexSampleData(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription(d, "QXVertexSampleDataBase", 0, static_cast<int32_t>(sizeof(QXVertexSampleDataBase)),
                     &kVertexSampleDataFunctions);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mNumVerts", offsetof(QXVertexSampleDataBase, mNumVerts), &GetMetaClassDescription<int32_t>},
                      {"mVertSize", offsetof(QXVertexSampleDataBase, mVertSize), &GetMetaClassDescription<int32_t>},
                  });
#pragma GCC diagnostic pop
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &SerializeVertexSampleData, nullptr}});
}

} // namespace

META_DESCRIPTION_GETTER(QXVertexSampleDataBase, &DescribeVertexSampleData)
