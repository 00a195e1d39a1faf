#pragma once

// A vertex sample value: the per-vertex positions or normals that vertex animation gives at one
// time, as a counted pointer to a shared QXVertexSampleDataBase (null while it has no samples).
// Copying a value shares its buffer; assigning one value to another copies the samples into a
// buffer of the target's own. Positions and normals differ only in their kind tag.

#include "animation/QXVertexSampleDataBase.h"
#include "core/memory/QXAllocator.h"

struct QXPositionSampleData
{
};
struct QXNormalSampleData
{
};

// The part every kind shares: the pointer and how values hand it around.
class QXVertexBufferSampleBase
{
public:
    QXVertexBufferSampleBase() = default;
    QXVertexBufferSampleBase(const QXVertexBufferSampleBase&) = default;
    QXVertexBufferSampleBase(QXVertexBufferSampleBase&&) noexcept = default;
    QXVertexBufferSampleBase& operator=(const QXVertexBufferSampleBase& other)
    {
        QXVertexSampleDataBase::CopySamples(mpData, other.mpData.Get());
        return *this;
    }
    QXVertexBufferSampleBase& operator=(QXVertexBufferSampleBase&&) noexcept = default;

    // Takes the other value's buffer with one more reference, without copying the samples.
    void Share(const QXVertexBufferSampleBase& other) { mpData = other.mpData; }
    // Lets go of the buffer.
    void Release() { mpData.Reset(); }

    Ptr<QXVertexSampleDataBase> mpData;
};

template <class Kind, class Allocator = QXHeapAllocator>
class QXVertexBufferSample : public QXVertexBufferSampleBase
{
};

using QXPositionSample = QXVertexBufferSample<QXPositionSampleData, QXHeapAllocator>;
using QXNormalSample = QXVertexBufferSample<QXNormalSampleData, QXHeapAllocator>;

constexpr const char* MetaTypeNameOf(MetaTypeTag<QXPositionSample>)
{
    return "QXVertexBufferSample<QXPositionSampleData,QXHeapAllocator>";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<QXNormalSample>)
{
    return "QXVertexBufferSample<QXNormalSampleData,QXHeapAllocator>";
}
template <>
MetaClassDescription* GetMetaClassDescription<QXPositionSample>();
template <>
MetaClassDescription* GetMetaClassDescription<QXNormalSample>();
