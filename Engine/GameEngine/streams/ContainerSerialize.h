#pragma once

// Serialisation of the containers (meta operations eMetaOpId_Serialize and
// eMetaOpId_SerializeComplete), one template per container kind. Every container writes a signed
// 32-bit count and then its elements (a map: each key, then its value) through the element type's
// own operation eMetaOpId_Serialize; it adds no block, size or version of its own. Structural calls
// (object begin/end, the array flag, anonymous objects) write nothing in the binary stream and give
// the JSON stream its nesting. Reading never clears the container first.
//
// Counts read from a stream are checked against the bytes left in the section before anything is
// reserved, at the fewest bytes an element of the type takes (GetMinimumWireSize, trusted for a
// member-wise type only while the stream stores its current layout), and again before every
// element: a walk ends where the section ends, so a corrupt count fails the read instead of
// allocating or looping on after the data. Arrays reserve in steps of at most kReadStep elements.
//
// RegisterContainerSerialize<C>() adds operations eMetaOpId_Serialize and
// eMetaOpId_SerializeComplete to C's description, listed as though added before the family's other
// operations (74, 75, then 15, 9, 10, 23, 54 for a DCArray); start-up calls it for every
// instantiation it registers, and the first registration of an id wins. RegisterBitSetSerialize<N>()
// does the same for the words of BitSetBase<N>.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "containers/DCArray.h"
#include "containers/Deque.h"
#include "containers/List.h"
#include "containers/Map.h"
#include "containers/SArray.h"
#include "containers/Set.h"
#include "core/Assert.h"
#include "core/object/BitSetBase.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/ContainerOperationOrder.h"
#include "meta/MetaClassDescription.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace ContainerSerializeDetail
{
// Moves `count` elements stored byte for byte (GetPlainWireSize) in one transfer on a binary
// stream, recording or checking the element class as the default serialiser would. False when the
// element type or the stream does not allow it (the caller then walks the elements).
bool SerializePlainElements(MetaStream* pStream, MetaClassDescription* pElement, void* pData, int32_t count,
                            uint32_t elementSize);

// The fewest bytes an element takes in this stream, given the type's GetMinimumWireSize: a
// member-wise type stored in another layout than its current one may take fewer, so 1 then.
uint32_t StoredElementMinimum(MetaStream* pStream, MetaClassDescription* pElement, uint32_t wireMinimum);

// Most elements an array makes room for at once while reading.
constexpr int32_t kReadStep = 0x10000;

template <class C>
C& From(void* pObj)
{
    return *static_cast<C*>(static_cast<ContainerInterface*>(pObj));
}

template <class T>
MetaClassDescription* ElementDescription()
{
    return MetaDetail::ElementDescriptionOf<T>::Get();
}

// StoredElementMinimum of T, its type's part worked out once per element type.
template <class T>
uint32_t MinimumStoredSize(MetaStream* pStream)
{
    static const uint32_t sWireMinimum = GetMinimumWireSize(ElementDescription<T>());
    return StoredElementMinimum(pStream, ElementDescription<T>(), sWireMinimum);
}

// True for a type that puts no bytes in a binary stream: flagged as not serialised, or stored
// member-wise with no members (an address, say, described only so that maps can hold it).
inline bool StoresNothing(MetaClassDescription* pDescription)
{
    return pDescription && ((pDescription->mFlags & MetaClassDescription::eFlag_NotSerialised) ||
                            (!pDescription->GetOperation(eMetaOpId_Serialize) && !pDescription->mpFirstMember));
}

// The fewest bytes one map entry takes: a key or value that stores nothing adds nothing, but an
// entry counts at least one byte so that the count still bounds the walk.
template <class K, class V>
uint32_t MinimumStoredEntrySize(MetaStream* pStream)
{
    const uint32_t key = StoresNothing(ElementDescription<K>()) ? 0 : MinimumStoredSize<K>(pStream);
    const uint32_t value = StoresNothing(ElementDescription<V>()) ? 0 : MinimumStoredSize<V>(pStream);
    return key + value > 0 ? key + value : 1;
}

// The marker around a map value: the key's text, the key symbol, or an anonymous object.
template <class K>
struct MapValueMarker
{
    static int Begin(MetaStream* s, const K&) { return s->BeginAnonObject(nullptr); }
    static void End(MetaStream* s, const K&, int token) { s->EndAnonObject(token); }
};
template <>
struct MapValueMarker<String>
{
    static int Begin(MetaStream* s, const String& key)
    {
        s->BeginObject(key.c_str(), nullptr);
        return 0;
    }
    static void End(MetaStream* s, const String& key, int) { s->EndObject(key.c_str()); }
};
template <>
struct MapValueMarker<Symbol>
{
    static int Begin(MetaStream* s, const Symbol& key)
    {
        s->BeginObject(key, nullptr);
        return 0;
    }
    static void End(MetaStream* s, const Symbol& key, int) { s->EndObject(key); }
};

// Operation eMetaOpId_SerializeComplete over a sequence: every element, failures do not stop the
// walk.
template <class T, class It>
int32_t CompleteSequence(It first, It last, void* pStream)
{
    MetaClassDescription* element = ElementDescription<T>();
    // Worked out once per element type, as its description is built once.
    static const bool sTrivial = IsSerializeCompleteTrivial(element);
    if (sTrivial)
        return eMetaOp_Succeed;
    MetaOperation op = GetSerializeCompleteOperation(element);
    bool ok = true;
    for (; first != last; ++first)
        ok = op(const_cast<T*>(&*first), element, nullptr, pStream) == eMetaOp_Succeed && ok;
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}

// Operation eMetaOpId_Serialize over a List, Set or Deque: the count, then every element through
// its own operation eMetaOpId_Serialize. Element failures do not stop the walk while the section
// still holds the elements left; an exception (an exhausted heap) fails the call. List and Set
// write the count as a signed long and wrap the elements in an array object called `name`, one
// anonymous object per element; a deque (name null) writes the count as an int32 and nothing
// around its elements. readOne(element, op) reads the next element into the container and answers
// whether its operation succeeded.
template <class T, class Sequence, class ReadOne>
int32_t SerializeSequence(MetaStream* stream, Sequence& sequence, const char* name, ReadOne readOne)
{
    int32_t count = static_cast<int32_t>(sequence.size());
    if (name)
    {
        stream->SerializeSignedLong(&count);
        stream->BeginObject(name, nullptr);
        stream->SetObjectAsArrayType();
    }
    else
    {
        stream->SerializeInt32(&count);
    }
    MetaClassDescription* element = ElementDescription<T>();
    MetaOperation op = GetSerializeOperation(element);
    bool ok = true;
    try
    {
        if (stream->IsWrite())
        {
            for (const T& value : sequence)
            {
                T* pValue = const_cast<T*>(&value);
                const int id = name ? stream->BeginAnonObject(pValue) : 0;
                ok = op(pValue, element, nullptr, stream) == eMetaOp_Succeed && ok;
                if (name)
                    stream->EndAnonObject(id);
            }
        }
        else
        {
            const uint32_t minSize = MinimumStoredSize<T>(stream);
            for (int32_t i = 0; i < count; ++i)
            {
                if (!stream->CountFits(count - i, minSize))
                {
                    ok = false;
                    break;
                }
                ok = readOne(element, op) && ok;
            }
        }
    }
    catch (...)
    {
        ok = false;
    }
    if (name)
        stream->EndObject(name);
    return ok ? eMetaOp_Succeed : eMetaOp_Fail;
}
} // namespace ContainerSerializeDetail

// --- DCArray<T> ------------------------------------------------------------------------------------

template <class T>
struct DCArraySerialize
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        using namespace ContainerSerializeDetail;
        auto* stream = static_cast<MetaStream*>(pUserData);
        DCArray<T>& a = From<DCArray<T>>(pObj);
        int32_t count = stream->IsWrite() ? a.mSize : 0;
        stream->SerializeSignedLong(&count);
        stream->BeginObject("DCArray", nullptr);
        stream->SetObjectAsArrayType();
        int32_t result = eMetaOp_Succeed;
        if (count >= 1)
        {
            MetaClassDescription* element = ElementDescription<T>();
            MetaOperation op = GetSerializeOperation(element);
            if (stream->IsWrite())
            {
                if (!(std::is_trivially_copyable_v<T> &&
                      SerializePlainElements(stream, element, a.mpStorage, a.mSize, sizeof(T))))
                {
                    // The binary stream's element brackets do nothing.
                    const bool brackets = !stream->IsBinaryStream();
                    for (int32_t i = 0; i < a.mSize && result == eMetaOp_Succeed; ++i)
                    {
                        const int id = brackets ? stream->BeginAnonObject(a.mpStorage + i) : 0;
                        result = op(a.mpStorage + i, element, nullptr, stream);
                        if (brackets)
                            stream->EndAnonObject(id);
                    }
                }
            }
            else
            {
                result = ReadElements(stream, a, element, op, count);
            }
        }
        stream->EndObject("DCArray");
        return result;
    }

    static int32_t MetaOperation_SerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        DCArray<T>& a = ContainerSerializeDetail::From<DCArray<T>>(pObj);
        if (a.mSize == 0)
            return eMetaOp_Succeed;
        return ContainerSerializeDetail::CompleteSequence<T>(a.mpStorage, a.mpStorage + a.mSize, pUserData);
    }

private:
    // Reads count elements after those the array holds. Room is made a step at a time, and only
    // while the section still holds every element announced, so a corrupt count never reserves
    // more than one step beyond the data; the capacity grows at least geometrically.
    static int32_t ReadElements(MetaStream* stream, DCArray<T>& a, MetaClassDescription* element, MetaOperation op,
                                int32_t count)
    {
        using namespace ContainerSerializeDetail;
        const uint32_t minSize = MinimumStoredSize<T>(stream);
        static const bool plain = std::is_trivially_copyable_v<T> && GetPlainWireSize(element) == sizeof(T);
        int32_t result = eMetaOp_Succeed;
        for (int32_t done = 0; done < count && result == eMetaOp_Succeed;)
        {
            const int32_t left = count - done;
            if (!stream->CountFits(left, minSize))
                return eMetaOp_Fail;
            const int32_t step = left < kReadStep ? left : kReadStep;
            const int32_t room = a.mCapacity - a.mSize;
            if (room < step)
            {
                int32_t target = a.mCapacity > step ? a.mCapacity : step;
                if (target > left)
                    target = left;
                if (!a.AddCapacity(target - room))
                    return eMetaOp_OutOfMemory;
            }
            const int32_t first = a.mSize;
            if (plain)
            {
                if constexpr (std::is_trivially_default_constructible_v<T>)
                {
                    // Default elements of such a type are zero bytes: one clear of the reserved room.
                    std::memset(static_cast<void*>(a.mpStorage + first), 0, sizeof(T) * static_cast<size_t>(step));
                    a.mSize = first + step;
                }
                else
                {
                    for (int32_t i = 0; i < step; ++i)
                        a.AddDefault(); // room is reserved: never fails
                }
                if (SerializePlainElements(stream, element, a.mpStorage + first, step, sizeof(T)))
                {
                    done += step;
                    continue;
                }
                a.Truncate(first);
            }
            // The binary stream's element brackets do nothing.
            const bool brackets = !stream->IsBinaryStream();
            for (int32_t i = 0; i < step && result == eMetaOp_Succeed; ++i)
            {
                if (i > 0 && !stream->CountFits(left - i, minSize))
                    return eMetaOp_Fail;
                const int id = brackets ? stream->BeginAnonObject(nullptr) : 0;
                T* slot = a.AddDefault(); // room is reserved: never fails
                result = op(slot, element, nullptr, stream);
                if (brackets)
                    stream->EndAnonObject(id);
            }
            done += step;
        }
        return result;
    }
};

// --- SArray<T,N> -----------------------------------------------------------------------------------

template <class T, int N>
struct SArraySerialize
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        SArray<T, N>& a = *static_cast<SArray<T, N>*>(pObj);
        stream->BeginObject("SArray", nullptr);
        stream->SetObjectAsArrayType();
        MetaClassDescription* element = ContainerSerializeDetail::ElementDescription<T>();
        MetaOperation op = GetSerializeOperation(element);
        int32_t result = eMetaOp_Succeed;
        for (int i = 0; i < N; ++i)
        {
            const int id = stream->BeginAnonObject(&a[i]);
            result = op(&a[i], element, nullptr, stream);
            stream->EndAnonObject(id);
            if (result != eMetaOp_Succeed)
                break;
        }
        stream->EndObject("SArray");
        return result;
    }

    static int32_t MetaOperation_SerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        SArray<T, N>& a = *static_cast<SArray<T, N>*>(pObj);
        return ContainerSerializeDetail::CompleteSequence<T>(a.begin(), a.end(), pUserData);
    }
};

// --- List<T>, Set<T>, Deque<T> ---------------------------------------------------------------------

template <class T>
struct ListSerialize
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        using namespace ContainerSerializeDetail;
        auto* stream = static_cast<MetaStream*>(pUserData);
        List<T>& list = From<List<T>>(pObj);
        return SerializeSequence<T>(stream, list, "List", [&](MetaClassDescription* element, MetaOperation op) {
            list.emplace_back();
            const int id = stream->BeginAnonObject(nullptr);
            const bool ok = op(&list.back(), element, nullptr, stream) == eMetaOp_Succeed;
            stream->EndAnonObject(id);
            return ok;
        });
    }

    static int32_t MetaOperation_SerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        List<T>& list = ContainerSerializeDetail::From<List<T>>(pObj);
        return ContainerSerializeDetail::CompleteSequence<T>(list.begin(), list.end(), pUserData);
    }
};

template <class T, class Compare>
struct SetSerialize
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        using namespace ContainerSerializeDetail;
        auto* stream = static_cast<MetaStream*>(pUserData);
        Set<T, Compare>& set = From<Set<T, Compare>>(pObj);
        return SerializeSequence<T>(stream, set, "Set", [&](MetaClassDescription* element, MetaOperation op) {
            const int id = stream->BeginAnonObject(nullptr);
            T temp{};
            const bool ok = op(&temp, element, nullptr, stream) == eMetaOp_Succeed;
            set.insert(temp);
            stream->EndAnonObject(id);
            return ok;
        });
    }

    static int32_t MetaOperation_SerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        Set<T, Compare>& set = ContainerSerializeDetail::From<Set<T, Compare>>(pObj);
        return ContainerSerializeDetail::CompleteSequence<T>(set.begin(), set.end(), pUserData);
    }
};

template <class T>
struct DequeSerialize
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        using namespace ContainerSerializeDetail;
        auto* stream = static_cast<MetaStream*>(pUserData);
        Deque<T>& deque = From<Deque<T>>(pObj);
        return SerializeSequence<T>(stream, deque, nullptr, [&](MetaClassDescription* element, MetaOperation op) {
            T temp{};
            const bool ok = op(&temp, element, nullptr, stream) == eMetaOp_Succeed;
            deque.push_back(temp);
            return ok;
        });
    }

    static int32_t MetaOperation_SerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        Deque<T>& deque = ContainerSerializeDetail::From<Deque<T>>(pObj);
        return ContainerSerializeDetail::CompleteSequence<T>(deque.begin(), deque.end(), pUserData);
    }
};

// --- Map<K,V> --------------------------------------------------------------------------------------

template <class K, class V, class Compare>
struct MapSerialize
{
    using M = Map<K, V, Compare>;

    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        using namespace ContainerSerializeDetail;
        auto* stream = static_cast<MetaStream*>(pUserData);
        M& map = From<M>(pObj);
        int32_t count = static_cast<int32_t>(map.size());
        stream->SerializeSignedLong(&count);
        if (count <= 0)
            return eMetaOp_Succeed;
        MetaClassDescription* keyType = ElementDescription<K>();
        MetaClassDescription* valueType = ElementDescription<V>();
        MetaOperation keyOp = GetSerializeOperation(keyType);
        MetaOperation valueOp = GetSerializeOperation(valueType);
        bool ok = true;
        try
        {
            if (stream->IsWrite())
            {
                for (auto& entry : map)
                {
                    const int32_t rk = keyOp(const_cast<K*>(&entry.first), keyType, nullptr, stream);
                    const int token = MapValueMarker<K>::Begin(stream, entry.first);
                    const int32_t rv = valueOp(&entry.second, valueType, nullptr, stream);
                    MapValueMarker<K>::End(stream, entry.first, token);
                    ok = ok && rk == eMetaOp_Succeed && rv == eMetaOp_Succeed;
                }
            }
            else
            {
                const uint32_t minSize = MinimumStoredEntrySize<K, V>(stream);
                for (int32_t i = 0; i < count; ++i)
                {
                    if (!stream->CountFits(count - i, minSize))
                    {
                        ok = false;
                        break;
                    }
                    K key{};
                    const int32_t rk = keyOp(&key, keyType, nullptr, stream);
                    // A missing entry is made in place with a default value (never built and copied).
                    // The engine writes keys in the map's order, so the end is where each new one
                    // goes: the hint makes that insert constant time. A key out of order or met
                    // again lands exactly as without the hint (a repeated key reads its value into
                    // the entry already there).
                    auto it = map.try_emplace(map.end(), key);
                    const int token = MapValueMarker<K>::Begin(stream, key);
                    const int32_t rv = valueOp(&it->second, valueType, nullptr, stream);
                    MapValueMarker<K>::End(stream, key, token);
                    ok = ok && rk == eMetaOp_Succeed && rv == eMetaOp_Succeed;
                }
            }
        }
        catch (...)
        {
            ok = false;
        }
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }

    static int32_t MetaOperation_SerializeComplete(void* pObj, MetaClassDescription*, MetaMemberDescription*,
                                                   void* pUserData)
    {
        using namespace ContainerSerializeDetail;
        M& map = From<M>(pObj);
        if (map.empty())
            return eMetaOp_Succeed;
        MetaClassDescription* keyType = ElementDescription<K>();
        MetaClassDescription* valueType = ElementDescription<V>();
        // A side whose completion can only answer success is not called (map keys nearly always).
        const bool keyTrivial = IsSerializeCompleteTrivial(keyType);
        const bool valueTrivial = IsSerializeCompleteTrivial(valueType);
        if (keyTrivial && valueTrivial)
            return eMetaOp_Succeed;
        MetaOperation keyOp = GetSerializeCompleteOperation(keyType);
        MetaOperation valueOp = GetSerializeCompleteOperation(valueType);
        bool ok = true;
        for (auto& entry : map)
        {
            const int32_t rk =
                keyTrivial ? eMetaOp_Succeed : keyOp(const_cast<K*>(&entry.first), keyType, nullptr, pUserData);
            const int32_t rv = valueTrivial ? eMetaOp_Succeed : valueOp(&entry.second, valueType, nullptr, pUserData);
            ok = ok && rk == eMetaOp_Succeed && rv == eMetaOp_Succeed;
        }
        return ok ? eMetaOp_Succeed : eMetaOp_Fail;
    }
};

// --- Bit sets --------------------------------------------------------------------------------------

// N unsigned 32-bit words, word 0 first (BitSetBase<N>'s stored form).
template <int N>
int32_t SerializeBitSetWords(uint32_t* pWords, MetaStream* pStream)
{
    for (int i = 0; i < N; ++i)
        pStream->SerializeUnsignedLong(pWords + i);
    return eMetaOp_Succeed;
}

template <int N>
struct BitSetSerialize
{
    static int32_t MetaOperation_Serialize(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
    {
        auto* stream = static_cast<MetaStream*>(pUserData);
        if (!pObj || !stream)
            return eMetaOp_Fail;
        return SerializeBitSetWords<N>(static_cast<BitSetBase<N>*>(pObj)->mWords, stream);
    }
};

// --- Registration ----------------------------------------------------------------------------------

template <class C>
struct ContainerSerializeOf;
template <class T>
struct ContainerSerializeOf<DCArray<T>> : DCArraySerialize<T>
{
};
template <class T, int N>
struct ContainerSerializeOf<SArray<T, N>> : SArraySerialize<T, N>
{
};
template <class T>
struct ContainerSerializeOf<List<T>> : ListSerialize<T>
{
};
template <class T, class Compare>
struct ContainerSerializeOf<Set<T, Compare>> : SetSerialize<T, Compare>
{
};
template <class T>
struct ContainerSerializeOf<Deque<T>> : DequeSerialize<T>
{
};
template <class K, class V, class Compare>
struct ContainerSerializeOf<Map<K, V, Compare>> : MapSerialize<K, V, Compare>
{
};

// Adds operations eMetaOpId_Serialize and eMetaOpId_SerializeComplete of container type C to its
// description, listed as the family's first operations (before those its fill step added);
// answers the description.
template <class C>
MetaClassDescription* RegisterContainerSerialize()
{
    static MetaOperationDescription sOps[2];
    MetaClassDescription* d = GetMetaClassDescription<C>();
    sOps[0] = {eMetaOpId_Serialize, &ContainerSerializeOf<C>::MetaOperation_Serialize, sOps[0].mpNext};
    sOps[1] = {eMetaOpId_SerializeComplete, &ContainerSerializeOf<C>::MetaOperation_SerializeComplete, sOps[1].mpNext};
    AddOperationsBeforeOthers(d, sOps, 2);
    return d;
}

// Adds operation eMetaOpId_Serialize of BitSetBase<N> (its words, SerializeBitSetWords) to its
// description, listed before the conversion that the description's fill step added.
template <int N>
MetaClassDescription* RegisterBitSetSerialize()
{
    static MetaOperationDescription sOp;
    MetaClassDescription* d = GetMetaClassDescription<BitSetBase<N>>();
    sOp = {eMetaOpId_Serialize, &BitSetSerialize<N>::MetaOperation_Serialize, sOp.mpNext};
    AddOperationsBeforeOthers(d, &sOp, 1);
    return d;
}
