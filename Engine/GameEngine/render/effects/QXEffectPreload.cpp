#include "render/effects/QXEffectPreload.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/jobs/JobHandleBase.h"
#include "core/thread/FrameTimer.h"
#include "render/GFXPlatformVertexLayout.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"
#include "render/VertexLayoutCache.h"
#include "render/config/RenderDevice.h"
#include "render/config/RenderFeatures.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectCache.h"
#include "streams/DataStream.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr const char* kPreloadCategory = "Render";
constexpr int32_t kPreloadArmVendorId = 3;
constexpr uint32_t kArmProgramLimit = 400;
constexpr uint32_t kProgramLimit = 99999;

QXEffectPreload* gpEffectPreload = nullptr;

void PutPackU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t GetPackU32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Reads exactly `size` bytes at `offset`; false on a short read.
bool ReadPackBytes(DataStream& stream, uint64_t offset, void* buffer, uint32_t size)
{
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = size;
    op.mOffset = offset;
    return stream.Read(op) && op.mProcessed == size;
}

// A plain resource name: no path separator and no "..".
bool IsPlainResourceName(const String& name)
{
    const char* text = name.c_str();
    if (text[0] == '\0')
        return false;
    return std::strchr(text, '/') == nullptr && std::strchr(text, '\\') == nullptr &&
           std::strstr(text, "..") == nullptr;
}

void EncodeLayout(std::vector<uint8_t>& out, const GFXPlatformVertexLayout& layout)
{
    const uint32_t attributes = std::min(layout.mAttributeCount, kGFXMaxVertexAttributes);
    const uint32_t buffers = std::min(layout.mVertexBufferCount, kGFXMaxVertexBuffers);
    PutPackU32(out, layout.mIndexFormat);
    PutPackU32(out, attributes);
    PutPackU32(out, buffers);
    PutPackU32(out, layout.mVertexCountPerInstance);
    for (uint32_t i = 0; i < buffers; ++i)
        PutPackU32(out, layout.mStrides[i]);
    for (uint32_t i = 0; i < attributes; ++i)
    {
        const GFXPlatformAttributeParams& a = layout.mAttributes[i];
        PutPackU32(out, static_cast<uint32_t>(a.mAttribute));
        PutPackU32(out, static_cast<uint32_t>(a.mFormat));
        PutPackU32(out, a.mPerInstance);
        PutPackU32(out, a.mAttributeIndex);
        PutPackU32(out, a.mBufferIndex);
        PutPackU32(out, a.mBufferOffset);
    }
}

// One layout record at `offset`; advances it. False when truncated or beyond the format's limits.
bool DecodeLayout(DataStream& stream, uint64_t& offset, GFXPlatformVertexLayout& layout)
{
    uint8_t head[16];
    if (!ReadPackBytes(stream, offset, head, sizeof(head)))
        return RefuseData(kPreloadCategory, "Effect preload pack layout record is truncated");
    offset += sizeof(head);
    layout = GFXPlatformVertexLayout{};
    layout.mIndexFormat = GetPackU32(head);
    layout.mAttributeCount = GetPackU32(head + 4);
    layout.mVertexBufferCount = GetPackU32(head + 8);
    layout.mVertexCountPerInstance = GetPackU32(head + 12);
    if (layout.mAttributeCount > kGFXMaxVertexAttributes || layout.mVertexBufferCount > kGFXMaxVertexBuffers)
        return RefuseData(kPreloadCategory, "Effect preload pack layout has %u attributes and %u strides",
                          layout.mAttributeCount, layout.mVertexBufferCount);
    uint8_t body[kGFXMaxVertexBuffers * 4 + kGFXMaxVertexAttributes * 24];
    const uint32_t size = layout.mVertexBufferCount * 4 + layout.mAttributeCount * 24;
    if (size != 0 && !ReadPackBytes(stream, offset, body, size))
        return RefuseData(kPreloadCategory, "Effect preload pack layout record is truncated");
    offset += size;
    for (uint32_t i = 0; i < layout.mVertexBufferCount; ++i)
        layout.mStrides[i] = GetPackU32(body + 4 * i);
    const uint8_t* p = body + 4 * layout.mVertexBufferCount;
    for (uint32_t i = 0; i < layout.mAttributeCount; ++i, p += 24)
    {
        GFXPlatformAttributeParams& a = layout.mAttributes[i];
        a.mAttribute = static_cast<int32_t>(GetPackU32(p));
        a.mFormat = static_cast<int32_t>(GetPackU32(p + 4));
        a.mPerInstance = GetPackU32(p + 8);
        a.mAttributeIndex = GetPackU32(p + 12);
        a.mBufferIndex = GetPackU32(p + 16);
        a.mBufferOffset = GetPackU32(p + 20);
    }
    return true;
}

bool SameUse(const QXEffectPreloadEntry& a, const QXEffectPreloadEntry& b)
{
    return a.mEffectType == b.mEffectType && a.mRenderState == b.mRenderState && a.mpLayout == b.mpLayout &&
           a.mFeatures == b.mFeatures && a.mMaterialKey == b.mMaterialKey;
}
} // namespace

String GetEffectPreloadPackName(const String& baseName)
{
    const char* text = baseName.c_str();
    const char* dot = std::strchr(text, '.');
    String name(text, dot != nullptr ? static_cast<size_t>(dot - text) : std::strlen(text));
    name += "_";
    name += GetRenderQualityName(RenderFeatures::GetQualityLevel());
    name += ".qxfxpreloadpack";
    return name;
}

QXEffectPreload::QXEffectPreload() = default;
QXEffectPreload::~QXEffectPreload() = default;

void QXEffectPreload::Initialize()
{
    if (gpEffectPreload == nullptr)
        gpEffectPreload = new (std::nothrow) QXEffectPreload();
}

void QXEffectPreload::Shutdown()
{
    QXEffectPreload* preload = gpEffectPreload;
    gpEffectPreload = nullptr;
    delete preload;
}

QXEffectPreload* QXEffectPreload::Get()
{
    return gpEffectPreload;
}

void QXEffectPreload::SetRecordingEnabled(bool enabled)
{
    if (gpEffectPreload != nullptr)
        gpEffectPreload->mbRecordingEnabled = enabled;
}

void QXEffectPreload::SetAutoRecordingEnabled(bool enabled)
{
    if (gpEffectPreload != nullptr)
        gpEffectPreload->mbAutoRecordingEnabled = enabled;
}

bool QXEffectPreload::IsAutoRecordingEnabled()
{
    return gpEffectPreload != nullptr && gpEffectPreload->mbAutoRecordingEnabled;
}

bool QXEffectPreload::IsRecordingEnabled()
{
    return gpEffectPreload != nullptr && gpEffectPreload->mbRecordingEnabled;
}

bool QXEffectPreload::IsRecording()
{
    return gpEffectPreload != nullptr && gpEffectPreload->mbRecording;
}

bool QXEffectPreload::BeginRecording(const ResourceAddressString& scene)
{
    QXEffectPreload* self = gpEffectPreload;
    if (self == nullptr || !self->mbRecordingEnabled)
        return false;
    if (self->mbRecording)
        return true;
    // Recording writes only into the user's own folder, under a plain name.
    const String& baseName = scene.GetResourceName();
    if (!IsPlainResourceName(baseName))
        return false;
    const Ptr<ResourceConcreteLocation> location = ResourceLocationFind(Symbol(kEffectPreloadRecordLocation));
    if (!location)
        return false;
    Ptr<DataStream> stream = location->CreateResource(GetEffectPreloadPackName(baseName), ResourceOpenMode::Write);
    if (!stream)
        return false;
    self->mRecordedQuality = RenderFeatures::GetQualityLevel();
    self->mpStream = stream;
    self->mLock.Enter();
    self->mStartTime = 0.0f;
    self->mLock.Leave();
    self->mbDirty = false;
    self->mbRecording = true; // last: a use on another thread sees the rest first
    return true;
}

void QXEffectPreload::ClearRecording()
{
    mRecordedQuality = -1;
    mpStream = nullptr;
    mbRecording = false;
    mStartTime = 0.0f;
    mEntries.clear();
    mLayouts.clear();
}

void QXEffectPreload::EndRecording()
{
    QXEffectPreload* self = gpEffectPreload;
    if (self == nullptr)
        return;
    Update();
    self->mLock.Enter();
    self->ClearRecording();
    self->mLock.Leave();
}

bool QXEffectPreload::AddEntry(const QXEffectPreloadEntry& use)
{
    QXEffectPreloadEntry entry = use;
    if (entry.mpLayout != nullptr)
        entry.mpLayout = GetSharedVertexLayout(*entry.mpLayout);
    mLock.Enter();
    bool changed = false;
    auto found = std::find_if(mEntries.begin(), mEntries.end(),
                              [&](const QXEffectPreloadEntry& e) { return SameUse(e, entry); });
    if (found != mEntries.end())
    {
        if (entry.mTime < found->mTime)
        {
            found->mTime = entry.mTime;
            changed = true;
        }
    }
    else
    {
        mEntries.push_back(entry);
        if (entry.mpLayout != nullptr)
            mLayouts.insert(entry.mpLayout);
        changed = true;
    }
    mLock.Leave();
    return changed;
}

void QXEffectPreload::RecordEffect(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                                   uint64_t materialKey, const QXRenderStateBlock& renderState,
                                   const GFXPlatformVertexLayout* layout)
{
    QXEffectPreload* self = gpEffectPreload;
    if (self == nullptr || !self->mbRecording || RenderFeatures::GetQualityLevel() != self->mRecordedQuality)
        return;
    const float now = FrameTimer::GetGameClock();
    self->mLock.Enter();
    if (self->mStartTime == 0.0f)
        self->mStartTime = now;
    const float start = self->mStartTime;
    self->mLock.Leave();
    QXEffectPreloadEntry entry;
    entry.mEffectType = effectType;
    entry.mFeatures = EffectFeatureKey::FromParts(staticSet, dynamicSet);
    entry.mRenderState = renderState;
    entry.mpLayout = layout;
    entry.mTime = now - start;
    entry.mMaterialKey = materialKey;
    if (self->AddEntry(entry))
        self->mbDirty = true;
}

bool QXEffectPreload::WritePack(DataStream& stream)
{
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const QXEffectPreloadEntry& a, const QXEffectPreloadEntry& b) { return a.mTime < b.mTime; });
    std::vector<uint8_t> bytes;
    PutPackU32(bytes, kEffectPreloadMagic);
    PutPackU32(bytes, static_cast<uint32_t>(mEntries.size()));
    PutPackU32(bytes, static_cast<uint32_t>(mLayouts.size()));
    for (const GFXPlatformVertexLayout* layout : mLayouts)
        EncodeLayout(bytes, *layout);
    for (const QXEffectPreloadEntry& entry : mEntries)
    {
        PutPackU32(bytes, static_cast<uint32_t>(entry.mEffectType));
        for (uint32_t word : entry.mFeatures.mWords)
            PutPackU32(bytes, word);
        PutPackU32(bytes, static_cast<uint32_t>(entry.mMaterialKey));
        PutPackU32(bytes, static_cast<uint32_t>(entry.mMaterialKey >> 32));
        for (int i = 0; i < 3; ++i)
            PutPackU32(bytes, entry.mRenderState.mData[i]);
        int32_t index = -1;
        const auto found = entry.mpLayout != nullptr ? mLayouts.find(entry.mpLayout) : mLayouts.end();
        if (found != mLayouts.end())
            index = static_cast<int32_t>(std::distance(mLayouts.begin(), found));
        PutPackU32(bytes, static_cast<uint32_t>(index));
        uint32_t time = 0;
        std::memcpy(&time, &entry.mTime, 4);
        PutPackU32(bytes, time);
    }
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    op.mOffset = 0;
    return stream.Write(op) && op.mProcessed == op.mSize;
}

void QXEffectPreload::Update()
{
    QXEffectPreload* self = gpEffectPreload;
    if (self == nullptr || !self->mbRecording || !self->mbDirty || !self->mpStream)
        return;
    self->mLock.Enter();
    self->WritePack(*self->mpStream);
    self->mbDirty = false;
    self->mLock.Leave();
}

std::vector<QXEffectPreloadEntry> QXEffectPreload::GetEntries()
{
    mLock.Enter();
    std::vector<QXEffectPreloadEntry> copy = mEntries;
    mLock.Leave();
    return copy;
}

const char* QXEffectPreload::GetPriorityName(int32_t priority)
{
    switch (priority)
    {
    case kPriorityLow: return "LOW";
    case kPriorityNormal: return "NORMAL";
    case kPriorityCritical: return "CRITICAL";
    default: return "Unknown";
    }
}

bool QXEffectPreload::PreloadPackage(const ResourceAddressString& address, float timeOffset, int32_t priority,
                                     bool blocking)
{
    // The pack beside the scene when the scene's location holds one, else whichever resource location
    // holds it: recordings land in the user location, not beside the scene (nor need the scene exist).
    const Symbol name(GetEffectPreloadPackName(address.GetResourceName()));
    const ResourceAddress* at = address.GetConcreteLocation();
    Ptr<ResourceConcreteLocation> location;
    if (at != nullptr && !at->IsEmpty())
        location = ResourceConcreteLocationFindByAddress(*at);
    if (!location || !location->HasResource(name))
        location = ResourceFindLocation(name);
    if (!location)
        return false;
    const Ptr<DataStream> stream = location->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!stream)
        return false;
    return Read(stream, timeOffset, priority, blocking);
}

bool QXEffectPreload::PreloadForScene(const String& sceneName, float timeOffset)
{
    if (IsAutoRecordingEnabled())
        return false;
    const String name = GetEffectPreloadPackName(sceneName);
    const Ptr<ResourceConcreteLocation> location = ResourceFindLocation(Symbol(name));
    if (!location)
    {
        EngineLog(LogLevel::Ordinary, kPreloadCategory, "QXEffectPreload: Failed to locate %s\n", name.c_str());
        return false;
    }
    const Ptr<DataStream> stream =
        location->Open(Symbol(name), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!stream)
    {
        EngineLog(LogLevel::Ordinary, kPreloadCategory, "QXEffectPreload: Failed to open %s\n", name.c_str());
        return false;
    }
    return Read(stream, timeOffset, kPriorityNormal, true);
}

bool QXEffectPreload::Read(const Ptr<DataStream>& stream, float timeOffset, int32_t priority, bool blocking)
{
    if (!stream)
        return false;
    const float window = !blocking ? 0.0f : (RenderDevice::HasCapability(0) ? 20.0f : 999999.0f);
    uint8_t header[12];
    if (!ReadPackBytes(*stream, 0, header, sizeof(header)))
        return RefuseData(kPreloadCategory, "Effect preload pack header is truncated");
    const uint32_t magic = GetPackU32(header);
    if (magic != kEffectPreloadMagic)
    {
        EngineLog(LogLevel::Ordinary, kPreloadCategory, "QXEffectPreload - Magic Mismatch! Found %d Expected %d\n",
                  static_cast<int32_t>(magic), static_cast<int32_t>(kEffectPreloadMagic));
        return false;
    }
    const uint32_t entryCount = GetPackU32(header + 4);
    const uint32_t layoutCount = GetPackU32(header + 8);
    const uint32_t limit = RenderDevice::GetVendorId() == kPreloadArmVendorId ? kArmProgramLimit : kProgramLimit;
    uint32_t counts[2] = {0, 0};
    QXEffectCache::GetPendingCount(counts);
    uint32_t created = counts[1];
    // What is read is told under the trace, not as an error.
    EngineLog(LogLevel::Diagnostic, kPreloadCategory,
              "Preloading %d in pack \"%s\" at time %f and priority %s, blocking time %f\n",
              static_cast<int32_t>(entryCount), stream->GetAddress().Resolve().ToString().c_str(),
              static_cast<double>(timeOffset), GetPriorityName(priority), static_cast<double>(window));

    uint64_t offset = sizeof(header);
    std::vector<const GFXPlatformVertexLayout*> layouts;
    for (uint32_t i = 0; i < layoutCount; ++i)
    {
        GFXPlatformVertexLayout layout;
        if (!DecodeLayout(*stream, offset, layout))
            return false;
        layouts.push_back(GetSharedVertexLayout(layout));
    }

    const float now = FrameTimer::GetGameClock();
    std::vector<JobHandleBase> kept;
    bool complete = true;
    for (uint32_t i = 0; i < entryCount && created < limit; ++i, offset += kEffectPreloadEntrySize)
    {
        uint8_t record[kEffectPreloadEntrySize];
        if (!ReadPackBytes(*stream, offset, record, sizeof(record)))
        {
            complete = RefuseData(kPreloadCategory, "Effect preload pack entry %u is truncated", i);
            break;
        }
        const int32_t effectType = static_cast<int32_t>(GetPackU32(record));
        if (effectType < 0 || effectType >= kEffectTypeCount)
        {
            complete = RefuseData(kPreloadCategory, "Effect preload pack entry %u names effect type %d", i, effectType);
            break;
        }
        EffectFeatureKey features;
        for (int w = 0; w < 3; ++w)
            features.mWords[w] = GetPackU32(record + 4 + 4 * w);
        features.Clear(0); // the tool feature never comes from a pack
        const uint64_t materialKey = uint64_t{GetPackU32(record + 16)} | uint64_t{GetPackU32(record + 20)} << 32;
        const int32_t layoutIndex = static_cast<int32_t>(GetPackU32(record + 36));
        float time = 0.0f;
        const uint32_t timeBits = GetPackU32(record + 40);
        std::memcpy(&time, &timeBits, 4);
        (void)layoutIndex; // the cache keys programs without their layouts
        JobHandleBase handle =
            QXEffectCache::PreloadEffect(effectType, features, materialKey, timeOffset + now + time, priority);
        if (time < window && !handle.IsEmpty())
        {
            kept.push_back(std::move(handle));
            ++created;
        }
    }
    if (!kept.empty())
    {
        if (RenderFrameUpdateList* list = RenderThread::GetCurrentUpdateList())
            for (const JobHandleBase& handle : kept)
                list->WaitForJob(handle, true);
    }
    return complete;
}
