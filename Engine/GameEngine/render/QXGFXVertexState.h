#pragma once

// Everything the input assembler needs to draw one piece of geometry: up to 16 vertex buffers, up
// to 4 index buffers, up to 32 attribute bindings (which buffer, byte offset and element format
// feed each shader input), and for each index buffer a shared platform vertex layout from which the
// input layout is made. All storage is fixed-size inside the state: adding past the arrays is
// refused, and a stored state whose counts exceed them, or whose attributes or buffers name an
// attribute kind outside -1..6, a format outside 0..41 or more than 4 GiB, is refused as out of
// memory (code 3).
//
// A state is built on the loading thread and only read once it is handed to rendering; its
// buffers come into being on job workers (QXGFXVertexState::Create) or when the render thread
// applies a frame that prepared the state (QXGFXVertexState::Prepare).

#include "core/jobs/JobHandleBase.h"
#include "render/GFXPlatformVertexLayout.h"
#include "render/JobOwner.h"
#include "render/QXGFXResource.h"

#include <cstdint>

class MetaStream;
class QXGFXBuffer;
class RenderFrameUpdateList;

constexpr uint32_t kGFXMaxIndexBuffers = 4;

// Attribute kinds (the vertex semantic table's index); -1 marks an empty slot.
enum GFXPlatformAttribute : int32_t
{
    eGFXPlatformAttribute_None = -1,
    eGFXPlatformAttribute_Position = 0,
    eGFXPlatformAttribute_Normal = 1,
    eGFXPlatformAttribute_Tangent = 2,
    eGFXPlatformAttribute_BlendWeight = 3,
    eGFXPlatformAttribute_BlendIndices = 4,
    eGFXPlatformAttribute_Color = 5,
    eGFXPlatformAttribute_TexCoord = 6,
};

// One attribute of a vertex buffer being added: element format, attribute kind, semantic index.
struct GFXPlatformVertexAttributeDesc
{
    uint32_t mFormat;
    uint32_t mAttribute;
    uint32_t mAttributeIndex;
};
static_assert(sizeof(GFXPlatformVertexAttributeDesc) == 12, "a descriptor is three words");

// Where an attribute's (or an index buffer's) CPU data lies.
struct GFXPlatformAttributeData
{
    const void* mpData = nullptr;
    uint32_t mFormat = 0;
    uint32_t mStride = 0;
};

class QXGFXVertexState : public QXGFXResource, public JobOwner<QXGFXVertexState>
{
public:
    QXGFXVertexState();
    // Drops the buffer references and the base state, and waits for a pending creation.
    ~QXGFXVertexState() override;

    int32_t ModifyRefCount(int32_t delta) { return QXGFXResource::ModifyRefCount(delta); }

    // A state sharing the source's buffers, attributes and layouts, holding the source as its base;
    // null when no memory.
    static QXGFXVertexState* CreateDerived(QXGFXVertexState* source);

    // Adds a vertex buffer of `vertexCount` vertices whose elements follow the descriptors, each on
    // a 4-byte boundary; `slots`, when given, receives each descriptor's attribute slot. Null,
    // with nothing changed, when the buffer slots or the attribute slots would overflow or the
    // buffer cannot be made. The state holds a reference on the buffer.
    QXGFXBuffer* AddVertexBuffer(uint32_t vertexCount, const GFXPlatformVertexAttributeDesc* descs, uint32_t count,
                                 uint32_t resourceUsage, bool perInstance, int32_t* slots = nullptr);
    // The slot of that kind and index, else a new slot holding only them; -1 when full.
    int32_t AddAttribute(int32_t kind, uint32_t index);
    // Feeds the target pair from the source pair's binding: the new slot, the target's slot when it
    // exists already, -1 when the source is absent or the slots are full.
    int32_t CopyAttribute(int32_t sourceKind, uint32_t sourceIndex, int32_t targetKind, uint32_t targetIndex);
    // The index-buffer slot holding the buffer, else the buffer appended; -1 when full or null.
    int32_t FindBuffer(QXGFXBuffer* buffer);
    // The same for vertex buffers.
    int32_t FindOrAddVertexBuffer(QXGFXBuffer* buffer);
    // Takes the other state's vertex buffers, attributes and index buffers. False, with the state
    // unchanged, when they do not fit.
    bool MergeBuffers(const QXGFXVertexState& other);
    // Points each index buffer slot at the shared layout of the state's key for it.
    void UpdatePlatformLayouts();

    int32_t FindAttribute(int32_t kind, uint32_t index) const;
    int32_t FindIndexBufferSlot(const QXGFXBuffer* buffer) const;
    int32_t FindVertexBufferSlot(const QXGFXBuffer* buffer) const;
    // The attribute of that kind and index (any of the 32 slots) whose vertex buffer has all the
    // usage bits; null when none.
    const GFXPlatformAttributeParams* FindAttributeWithUsage(uint32_t usage, int32_t kind, uint32_t index) const;
    QXGFXBuffer* FindAttributeBuffer(uint32_t usage, int32_t kind, uint32_t index) const;
    QXGFXBuffer* FindVertexBufferWithUsage(uint32_t usage) const;
    uint32_t GetMaxVertexCount() const;
    uint64_t GetMemorySize() const;
    // The attribute's CPU data once its buffer is created; false otherwise.
    bool GetAttributeData(GFXPlatformAttributeData& out, int32_t kind, uint32_t index) const;
    bool GetIndexData(GFXPlatformAttributeData& out, uint32_t slot) const;
    // The layout key of index buffer slot i.
    GFXPlatformVertexLayout MakeLayoutKey(uint32_t indexSlot) const;

    // Starts the creation job of every buffer (true), then Prepare.
    bool Create(RenderFrameUpdateList* list);
    // Marks the state used in the list's frame and asks the list to start the creations still
    // missing, for this state and each base state.
    void Prepare(RenderFrameUpdateList* list);
    // Reads or writes the stored form; 1 on success, else the failing step's code (3 for counts past
    // the fixed arrays).
    int32_t Serialize(MetaStream& stream);
    // The frame update list's retry: starts the creation of every buffer not yet created.
    static bool StartBufferCreation(JobOwnerBase* owner, void* argument);

    void SetIndexBuffer(uint32_t slot, QXGFXBuffer* buffer);
    void SetVertexBuffer(uint32_t slot, QXGFXBuffer* buffer);
    void SetBaseState(QXGFXVertexState* base);

    // ---- fields, in order ---------------------------------------------------------------------
    QXGFXVertexState* mpBaseState = nullptr;
    QXGFXBuffer* mpIndexBuffer[kGFXMaxIndexBuffers] = {};
    QXGFXBuffer* mpVertexBuffer[kGFXMaxVertexBuffers] = {};
    const GFXPlatformVertexLayout* mpPlatformLayout[kGFXMaxIndexBuffers] = {};
    GFXPlatformAttributeParams mAttributes[kGFXMaxVertexAttributes];
    uint32_t mVertexCountPerInstance = 0;
    uint32_t mIndexBufferCount = 0;
    uint32_t mVertexBufferCount = 0;
    uint32_t mAttributeCount = 0;

private:
    // Combines the handles into the owner's job with a reference on the state until it completes.
    void AssignCreation(const JobHandleBase* handles, int32_t count);
    static void DropCreationReference(void* state);
};

inline void PtrModifyRefCount(QXGFXVertexState* state, int delta)
{
    state->ModifyRefCount(delta);
}

// The 32-bit FNV-1 key of a descriptor list, over whole words (0x811C9DC5 for an empty list).
uint32_t HashVertexAttributes(const GFXPlatformVertexAttributeDesc* descs, uint32_t count);
// Puts the job on the scheduler and answers the job's handle (empty without a scheduler).
JobHandleBase SubmitJob(Job* job);
