#pragma once

// The shared buffer behind every vertex sample value: per-vertex samples of three floats, held by
// counted pointers and never written while two holders share it (a writer first makes its pointer
// unique, copying the buffer). The record is a block of the size-class pools; its samples come
// from the allocator it names, which frees them again when the last holder lets go.

#include <atomic>
#include <cstdint>

#include "core/memory/PooledAllocation.h"
#include "core/object/Ptr.h"
#include "meta/MetaFwd.h"

class IQXAllocator;

class QXVertexSampleDataBase
{
public:
    // Bytes per sample: x, y and z as 32-bit floats. Every buffer the engine makes or reads has it.
    static constexpr int32_t kSampleBytes = 12;
    // The most samples a stored buffer may declare: far above any mesh, far below what would
    // exhaust memory on a damaged count.
    static constexpr int32_t kMaxStoredSamples = 1 << 22;

    POOLED_ALLOCATION("QXVertexSampleDataBase")

    QXVertexSampleDataBase(const QXVertexSampleDataBase&) = delete;
    QXVertexSampleDataBase& operator=(const QXVertexSampleDataBase&) = delete;

    // The allocator of the buffers that outlive a call (the general heap).
    static IQXAllocator* GetHeapAllocator();

    // Atomically adds delta to the count; at 0 the samples go back to their allocator and the record
    // to its pool.
    void ModifyRefCount(int32_t delta);
    int32_t GetRefCount() const { return mRefCount.load(std::memory_order_acquire); }

    // The pointer's buffer, made empty (heap allocator, no samples) when it has none; null only when
    // no record can be had.
    static QXVertexSampleDataBase* Create(Ptr<QXVertexSampleDataBase>& pointer);
    // Copy-on-write: an empty pointer gets an empty buffer of `allocator`; a shared buffer is copied
    // into a new one of `allocator` (the other holders keep theirs); a buffer held once stays.
    // Null when memory cannot be had (the pointer is then unchanged).
    static QXVertexSampleDataBase* MakeUnique(Ptr<QXVertexSampleDataBase>& pointer, IQXAllocator* allocator);
    // MakeUnique on the heap allocator, under the names the two sample kinds use.
    static QXVertexSampleDataBase* MakeUniquePosition(Ptr<QXVertexSampleDataBase>& pointer);
    static QXVertexSampleDataBase* MakeUniqueNormal(Ptr<QXVertexSampleDataBase>& pointer);
    // The destination takes a private copy of the source's samples (an empty source gives an empty
    // buffer); false when memory cannot be had.
    static bool CopySamples(Ptr<QXVertexSampleDataBase>& destination, const QXVertexSampleDataBase* source);

    // New storage for n samples (zeroed past the old count, the first samples kept); nothing when n
    // is the current count. False, with the buffer unchanged, for a negative n or no memory.
    bool Resize(int32_t n);
    // Sample i (no check: i is below mNumVerts). Positions and normals are the same three floats.
    float* GetPosition(int32_t i) { return reinterpret_cast<float*>(mpSamples + static_cast<int64_t>(i) * mVertSize); }
    const float* GetPosition(int32_t i) const
    {
        return reinterpret_cast<const float*>(mpSamples + static_cast<int64_t>(i) * mVertSize);
    }
    float* GetNormal(int32_t i) { return GetPosition(i); }
    const float* GetNormal(int32_t i) const { return GetPosition(i); }
    void SetSample(int32_t i, const void* source);
    // Same count, same sample size and the same sample bytes.
    bool Equals(const QXVertexSampleDataBase& other) const;
    bool NotEquals(const QXVertexSampleDataBase& other) const { return !Equals(other); }
    void FreeSamples();

    // Arithmetic with a source buffer, sample by sample over the source's count; this buffer first
    // grows to the source's count when it is shorter (samples past the source's count stay). An
    // empty source changes nothing. False only when growing fails.
    bool AddScaled(const QXVertexSampleDataBase& source, float weight); // this += weight * source
    bool Lerp(const QXVertexSampleDataBase& source, float t);           // this += (source - this) * t
    bool Add(const QXVertexSampleDataBase& source);
    bool Subtract(const QXVertexSampleDataBase& source);
    // Every sample scaled to length 1; samples whose squared length is below 1e-20 stay.
    void NormalizeNormals();

    IQXAllocator* mpAllocator = nullptr;
    std::atomic<int32_t> mRefCount{0};
    int32_t mNumVerts = 0;
    int32_t mVertSize = kSampleBytes;
    uint8_t* mpSamples = nullptr;

private:
    explicit QXVertexSampleDataBase(IQXAllocator* allocator) : mpAllocator(allocator) {}
    ~QXVertexSampleDataBase() { FreeSamples(); }
    // A new empty record of `allocator`, count 0; null without memory.
    static QXVertexSampleDataBase* NewRecord(IQXAllocator* allocator);
    template <class Op>
    bool CombineWith(const QXVertexSampleDataBase& source, Op op);
};

inline void PtrModifyRefCount(QXVertexSampleDataBase* data, int delta)
{
    data->ModifyRefCount(delta);
}

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXVertexSampleDataBase>)
{
    return "QXVertexSampleDataBase";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXVertexSampleDataBase>();
