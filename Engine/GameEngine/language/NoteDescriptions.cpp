// Descriptions of notes:
//
//   type              members (stored order)                                              extension
//   Note::Entry       Baseclass_UID::Owner, Baseclass_DlgObjIDOwner, mAuthor, mStamp,
//                     mCategory, mText
//   Note              Baseclass_UID::Generator, Baseclass_UID::Owner, mEntries (not        "note"
//                     stored by the member walk), mName; then the entry count and entries
//   NoteCollection    Baseclass_UID::Generator, mNotes (not stored by the member walk);
//                     then the note count and the notes in id order
//
// A read entry or note that fails fails the whole read; what was read so far stays.

#include <cstddef>
#include <new>

#include "core/diag/Diagnostics.h"
#include "language/LanguageContainers.h"
#include "language/Note.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// The fewest bytes a stored entry or note takes (its ids and the lengths of its texts).
constexpr uint32_t kNoteEntryMinimumBytes = 8;
constexpr uint32_t kNoteMinimumBytes = 8;

template <class Base, class Derived>
int64_t OffsetOfBase()
{
    alignas(Derived) static char probe[sizeof(Derived)];
    auto* object = reinterpret_cast<Derived*>(probe);
    return reinterpret_cast<char*>(static_cast<Base*>(object)) - probe;
}

template <class T>
int32_t SerializeNoteObject(MetaStream& stream, T* object)
{
    MetaClassDescription* type = GetMetaClassDescription<T>();
    const int token = stream.BeginAnonObject(object);
    const int32_t result = GetSerializeOperation(type)(object, type, nullptr, &stream);
    stream.EndAnonObject(token);
    return result;
}

int32_t NoteSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember, void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* note = static_cast<Note*>(pObj);
    if (note == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    const int32_t members = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (members != eMetaOp_Succeed)
        return members;
    int32_t count = note->mEntries.GetSize();
    stream->SerializeInt32(&count);
    if (!stream->IsRead())
    {
        for (int32_t i = 0; i < note->mEntries.GetSize(); ++i)
        {
            const int32_t result = SerializeNoteObject(*stream, note->mEntries[i].Get());
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    }
    if (count < 0)
        return RefuseDataWith(eMetaOp_Fail, "Note", "negative entry count %d", count);
    // Entries take ids as they are made; the stored next id is the note's own.
    const int32_t storedNext = note->GetNextUniqueID(true);
    int32_t result = eMetaOp_Succeed;
    for (int32_t i = 0; i < count && result == eMetaOp_Succeed; ++i)
    {
        if (!stream->CountFits(count - i, kNoteEntryMinimumBytes))
        {
            result = RefuseDataWith(eMetaOp_Fail, "Note", "%d entries do not fit in the bytes left", count - i);
            break;
        }
        Note::Entry* entry = new (std::nothrow) Note::Entry();
        if (entry == nullptr)
            return eMetaOp_OutOfMemory;
        entry->miUniqueID = note->GetNextUniqueID(true);
        note->mEntries.Push(Ptr<Note::Entry>(entry));
        result = SerializeNoteObject(*stream, entry);
    }
    note->miNextUniqueID = storedNext;
    return result;
}

int32_t NoteCollectionSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                void* pUserData)
{
    auto* stream = static_cast<MetaStream*>(pUserData);
    auto* collection = static_cast<NoteCollection*>(pObj);
    if (collection == nullptr || stream == nullptr)
        return eMetaOp_Fail;
    const int32_t members = MetaOperation_SerializeDefault(pObj, pType, pMember, pUserData);
    if (members != eMetaOp_Succeed)
        return members;
    int32_t count = static_cast<int32_t>(collection->mNotes.size());
    stream->SerializeInt32(&count);
    if (!stream->IsRead())
    {
        for (auto& [id, note] : collection->mNotes)
        {
            const int32_t result = SerializeNoteObject(*stream, note.Get());
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    }
    if (count < 0)
        return RefuseDataWith(eMetaOp_Fail, "Note", "negative note count %d", count);
    for (int32_t i = 0; i < count; ++i)
    {
        if (!stream->CountFits(count - i, kNoteMinimumBytes))
            return RefuseDataWith(eMetaOp_Fail, "Note", "%d notes do not fit in the bytes left", count - i);
        Note* note = new (std::nothrow) Note();
        if (note == nullptr)
            return eMetaOp_OutOfMemory;
        const int32_t result = SerializeNoteObject(*stream, note);
        // A later note with an id already present takes that id's place.
        Ptr<Note>& slot = collection->mNotes[note->miUniqueID];
        delete slot.Get();
        slot = Ptr<Note>(note);
        if (result != eMetaOp_Succeed)
            return result;
    }
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeNoteEntry(MetaClassDescription* d)
{
    using Entry = Note::Entry;
    static MetaMemberDescription sMembers[6];
    BeginDescription<Entry>(d, "Note::Entry");
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_UID::Owner", OffsetOfBase<UID::Owner, Entry>(), &GetMetaClassDescription<UID::Owner>,
                       MetaMemberDescription::eFlag_BaseClass},
                      {"Baseclass_DlgObjIDOwner", OffsetOfBase<DlgObjIDOwner, Entry>(),
                       &GetMetaClassDescription<DlgObjIDOwner>, MetaMemberDescription::eFlag_BaseClass},
                      {"mAuthor", offsetof(Entry, mAuthor), &GetMetaClassDescription<String>},
                      {"mStamp", offsetof(Entry, mStamp), &GetMetaClassDescription<DateStamp>},
                      {"mCategory", offsetof(Entry, mCategory), &GetMetaClassDescription<String>},
                      {"mText", offsetof(Entry, mText), &GetMetaClassDescription<String>},
                  });
}

void DescribeNote(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[4];
    static MetaOperationDescription sOperations[1];
    BeginDescription<Note>(d, "Note");
    d->mpExt = "note";
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_UID::Generator", OffsetOfBase<UID::Generator, Note>(),
                       &GetMetaClassDescription<UID::Generator>, MetaMemberDescription::eFlag_BaseClass},
                      {"Baseclass_UID::Owner", OffsetOfBase<UID::Owner, Note>(), &GetMetaClassDescription<UID::Owner>,
                       MetaMemberDescription::eFlag_BaseClass},
                      {"mEntries", offsetof(Note, mEntries), &GetMetaClassDescription<DCArray<Ptr<Note::Entry>>>,
                       MetaMemberDescription::eFlag_NotSerialised},
                      {"mName", offsetof(Note, mName), &GetMetaClassDescription<String>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &NoteSerialize, nullptr}});
}

void DescribeNoteCollection(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription<NoteCollection>(d, "NoteCollection");
    AddMemberRows(d, sMembers,
                  {
                      {"Baseclass_UID::Generator", OffsetOfBase<UID::Generator, NoteCollection>(),
                       &GetMetaClassDescription<UID::Generator>, MetaMemberDescription::eFlag_BaseClass},
                      {"mNotes", offsetof(NoteCollection, mNotes), &GetMetaClassDescription<Map<int, Ptr<Note>>>,
                       MetaMemberDescription::eFlag_NotSerialised},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_Serialize, &NoteCollectionSerialize, nullptr}});
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(Note::Entry, &DescribeNoteEntry)
META_DESCRIPTION_GETTER(Note, &DescribeNote)
META_DESCRIPTION_GETTER(NoteCollection, &DescribeNoteCollection)

MetaClassDescription* Note::Entry::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Note::Entry>();
}

MetaClassDescription* Note::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<Note>();
}

MetaClassDescription* NoteCollection::GetMetaClassDescription()
{
    return ::GetMetaClassDescription<NoteCollection>();
}

void RegisterNoteTypes()
{
    GetMetaClassDescription<Note::Entry>();
    GetMetaClassDescription<Note>();
    GetMetaClassDescription<NoteCollection>();
}
