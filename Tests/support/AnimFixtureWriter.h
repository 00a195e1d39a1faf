#pragma once

// Writes animation files for tests and sample data, in the current typed layout that shipped
// animations use, with what the engine's writer never stores under the test's control: packed
// payloads in a key buffer, chosen flag words, absent names and wrong sizes. Values are grouped into type
// records by class, in the order each class first appears; payloads are written by the values'
// own serialise operations, or given as bytes for packed tracks. The key buffer size is worked out
// as a load carves it: before each value the used count is rounded up to 32, and each array the
// value takes is rounded up to 4.

#include <cstdint>
#include <vector>

#include "animation/Animation.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

class AnimFixtureWriter
{
public:
    // Flag word of a value stored in the current form.
    static constexpr uint32_t kCurrentValueFlags = 0x100000;

    explicit AnimFixtureWriter(float length = 0.0f) { mHeader.mLength = length; }

    // A value written by its class's serialise operation; the object must outlive Write.
    template <class C>
    AnimFixtureWriter& AddValue(C& value, const Symbol& name, uint32_t flags = kCurrentValueFlags,
                                uint16_t typeVersion = 0)
    {
        return Add({::GetMetaClassDescription<C>(), &value, {}, {}, name, flags, typeVersion});
    }

    // A value whose payload is given as stored bytes, taking arrays of the given sizes from the key
    // buffer.
    AnimFixtureWriter& AddPayload(MetaClassDescription* pClass, const std::vector<uint8_t>& payload,
                                  const std::vector<int64_t>& carves, const Symbol& name,
                                  uint32_t flags = kCurrentValueFlags, uint16_t typeVersion = 0)
    {
        return Add({pClass, nullptr, payload, carves, name, flags, typeVersion});
    }

    // Stores this key buffer size instead of the one the values need.
    AnimFixtureWriter& KeyBufferSize(int32_t bytes)
    {
        mKeyBufferSize = bytes;
        mbKeyBufferSizeGiven = true;
        return *this;
    }

    // Leaves the names out: each value keeps the name its payload holds.
    AnimFixtureWriter& NamesAbsent()
    {
        mbNamesAbsent = true;
        return *this;
    }

    // The key buffer a load of the written values carves.
    int64_t NeededKeyBufferSize() const
    {
        int64_t used = 0;
        for (const Entry* entry : Ordered())
        {
            used = (used + 31) / 32 * 32;
            for (int64_t carve : entry->mCarves)
                used += (carve + 3) / 4 * 4;
        }
        return used;
    }

    // The animation's members (version 5) by the default member serialiser.
    bool WriteMembers(MetaStream& stream)
    {
        mHeader.mVersion = 5;
        return MetaOperation_SerializeDefault(&mHeader, ::GetMetaClassDescription<Animation>(), nullptr, &stream) ==
               eMetaOp_Succeed;
    }

    // Members, then the value block.
    bool Write(MetaStream& stream)
    {
        if (!WriteMembers(stream))
            return false;
        const std::vector<const Entry*> ordered = Ordered();
        stream.BeginBlock();
        int32_t valueCount = static_cast<int32_t>(ordered.size());
        int32_t keyBufferSize = mbKeyBufferSizeGiven ? mKeyBufferSize : static_cast<int32_t>(NeededKeyBufferSize());
        int32_t typeCount = static_cast<int32_t>(mClasses.size());
        stream.SerializeInt32(&valueCount);
        stream.SerializeInt32(&keyBufferSize);
        stream.SerializeInt32(&typeCount);
        for (MetaClassDescription* pClass : mClasses)
        {
            Symbol name = pClass->GetNameSymbol();
            uint16_t count = 0;
            uint16_t typeVersion = 0;
            for (const Entry* entry : ordered)
                if (entry->mpClass == pClass)
                {
                    ++count;
                    typeVersion = entry->mTypeVersion;
                }
            stream.SerializeSymbol(&name);
            stream.SerializeUInt16(&count);
            stream.SerializeUInt16(&typeVersion);
        }
        bool ok = true;
        for (const Entry* entry : ordered)
        {
            if (entry->mpObject != nullptr)
                ok = PerformMetaOperation(entry->mpObject, entry->mpClass, nullptr, eMetaOpId_Serialize,
                                          &MetaOperation_SerializeDefault, &stream) == eMetaOp_Succeed &&
                     ok;
            else if (!entry->mPayload.empty())
                stream.SerializeBytes(const_cast<uint8_t*>(entry->mPayload.data()),
                                      static_cast<uint32_t>(entry->mPayload.size()));
        }
        for (const Entry* entry : ordered)
        {
            uint32_t flags = entry->mFlags;
            stream.SerializeUInt32(&flags);
        }
        uint16_t namesAbsent = mbNamesAbsent ? 1 : 0;
        stream.SerializeUInt16(&namesAbsent);
        for (const Entry* entry : ordered)
        {
            Symbol name = entry->mName;
            if (!mbNamesAbsent)
                stream.SerializeSymbol(&name);
        }
        stream.EndBlock();
        return ok;
    }

private:
    struct Entry
    {
        MetaClassDescription* mpClass;
        void* mpObject;
        std::vector<uint8_t> mPayload;
        std::vector<int64_t> mCarves;
        Symbol mName;
        uint32_t mFlags;
        uint16_t mTypeVersion;
    };

    AnimFixtureWriter& Add(Entry entry)
    {
        bool known = false;
        for (MetaClassDescription* pClass : mClasses)
            known = known || pClass == entry.mpClass;
        if (!known)
            mClasses.push_back(entry.mpClass);
        mEntries.push_back(std::move(entry));
        return *this;
    }

    // Values in the order a load builds them: by type record, then as added.
    std::vector<const Entry*> Ordered() const
    {
        std::vector<const Entry*> ordered;
        for (MetaClassDescription* pClass : mClasses)
            for (const Entry& entry : mEntries)
                if (entry.mpClass == pClass)
                    ordered.push_back(&entry);
        return ordered;
    }

    Animation mHeader;
    std::vector<MetaClassDescription*> mClasses;
    std::vector<Entry> mEntries;
    int32_t mKeyBufferSize = 0;
    bool mbKeyBufferSizeGiven = false;
    bool mbNamesAbsent = false;
};
