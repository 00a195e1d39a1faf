#pragma once

// Notes: authoring annotations carried inside dialog data. A NoteCollection numbers its Notes, a
// Note is a named thread of entries (author, time stamp, category, text). The runtime loads, copies
// and saves them and lets scripts register note categories; it shows none of them. Main thread
// only.

#include <cstdint>

#include "address/DateStamp.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "core/math/Color.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "dlg/DlgObjIDOwner.h"
#include "meta/MetaFwd.h"
#include "meta/UID.h"

class Note : public UID::Generator, public UID::Owner
{
public:
    class Entry : public UID::Owner, public DlgObjIDOwner
    {
    public:
        MetaClassDescription* GetMetaClassDescription() override;
        void* GetObjectPointer() override { return this; }

        String mAuthor;
        DateStamp mStamp;
        String mCategory;
        String mText;
    };

    Note() = default;
    Note(const Note& other);
    Note& operator=(const Note& other);
    ~Note() override;

    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    // A new entry stamped now, with the next entry id and a fresh dialog object id.
    Entry* AddEntry();
    Entry* GetEntry(int32_t id);
    bool RemoveEntry(int32_t id);
    void ClearEntries();

    // The note owns its entries (not stored by the default member walk).
    DCArray<Ptr<Entry>> mEntries;
    String mName;
};

// Notes and entries are owned by their holders; Ptr counts nothing.
inline void PtrModifyRefCount(Note::Entry*, int) {}
inline void PtrModifyRefCount(Note*, int) {}

class NoteCollection : public UID::Generator
{
public:
    NoteCollection() = default;
    NoteCollection(const NoteCollection& other);
    NoteCollection& operator=(const NoteCollection& other);
    ~NoteCollection() override;

    MetaClassDescription* GetMetaClassDescription() override;

    // A new empty note under the next note id; the id is returned.
    int32_t AddNote(Note** ppNote = nullptr);
    bool RemoveNote(int32_t id);
    Note* GetNote(int32_t id);
    // Every note deleted, the next id back to 1.
    void Clear();
    void CollectIDs(Set<int>& out, bool clearFirst) const;
    // Whether an entry of any note names the category (ASCII case ignored).
    bool UsesCategory(const String& category) const;

    // The collection owns its notes (not stored by the default member walk).
    Map<int, Ptr<Note>> mNotes;
};

class NoteCategory : public UID::Owner
{
public:
    String mName;
    Color mColor;
};

namespace NoteCategories
{
// At most this many categories exist.
inline constexpr size_t kMaxCategories = 50;

// A name equal to an existing one (case ignored) or a 51st category changes nothing.
void Add(const String& name, const Color& color);
// The category's colour, else (0, 0, 0, 1).
Color GetColor(const String& name);
NoteCategory* FindById(int32_t id);
size_t GetCount();
// Engine shutdown: every category goes and the ids start again at 1.
void Clear();
} // namespace NoteCategories

constexpr const char* MetaTypeNameOf(MetaTypeTag<Note>)
{
    return "Note";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<Note::Entry>)
{
    return "Note::Entry";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<NoteCollection>)
{
    return "NoteCollection";
}
template <>
MetaClassDescription* GetMetaClassDescription<Note>();
template <>
MetaClassDescription* GetMetaClassDescription<Note::Entry>();
template <>
MetaClassDescription* GetMetaClassDescription<NoteCollection>();

// Start-up: the descriptions of notes, their entries and collections.
void RegisterNoteTypes();
