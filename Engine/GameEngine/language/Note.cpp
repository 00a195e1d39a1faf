#include "language/Note.h"

namespace
{
struct NoteCategoryTable
{
    Map<String, NoteCategory> mCategories;
    UID::Generator mIds;
};

NoteCategoryTable& NoteCategoryState()
{
    static NoteCategoryTable sTable;
    return sTable;
}

void CopyNoteEntry(Note::Entry& to, const Note::Entry& from)
{
    to.miUniqueID = from.miUniqueID;
    to.mDlgObjID = from.mDlgObjID;
    to.mAuthor = from.mAuthor;
    to.mStamp = from.mStamp;
    to.mCategory = from.mCategory;
    to.mText = from.mText;
}
} // namespace

Note::Note(const Note& other) : UID::Generator(), UID::Owner()
{
    *this = other;
}

Note& Note::operator=(const Note& other)
{
    if (this == &other)
        return *this;
    ClearEntries();
    mName = other.mName;
    for (int32_t i = 0; i < other.mEntries.GetSize(); ++i)
    {
        Entry* entry = new Entry();
        CopyNoteEntry(*entry, *other.mEntries[i]);
        mEntries.Push(Ptr<Entry>(entry));
    }
    miUniqueID = other.miUniqueID;
    miNextUniqueID = other.miNextUniqueID;
    return *this;
}

Note::~Note()
{
    ClearEntries();
}

Note::Entry* Note::AddEntry()
{
    Entry* entry = new Entry();
    entry->mStamp.Now();
    entry->miUniqueID = GetNextUniqueID(true);
    entry->RenewID();
    mEntries.Push(Ptr<Entry>(entry));
    return entry;
}

Note::Entry* Note::GetEntry(int32_t id)
{
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
    {
        if (mEntries[i]->miUniqueID == id)
            return mEntries[i].Get();
    }
    return nullptr;
}

bool Note::RemoveEntry(int32_t id)
{
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
    {
        if (mEntries[i]->miUniqueID != id)
            continue;
        delete mEntries[i].Get();
        mEntries.RemoveElement(i);
        return true;
    }
    return false;
}

void Note::ClearEntries()
{
    for (int32_t i = 0; i < mEntries.GetSize(); ++i)
        delete mEntries[i].Get();
    mEntries.Truncate(0);
}

NoteCollection::NoteCollection(const NoteCollection& other) : UID::Generator()
{
    *this = other;
}

NoteCollection& NoteCollection::operator=(const NoteCollection& other)
{
    if (this == &other)
        return *this;
    Clear();
    for (const auto& [id, note] : other.mNotes)
    {
        Note* copy = new Note(*note);
        mNotes[copy->miUniqueID] = Ptr<Note>(copy);
    }
    miNextUniqueID = other.miNextUniqueID;
    return *this;
}

NoteCollection::~NoteCollection()
{
    Clear();
}

int32_t NoteCollection::AddNote(Note** ppNote)
{
    Note* note = new Note();
    note->miUniqueID = GetNextUniqueID(true);
    Ptr<Note>& slot = mNotes[note->miUniqueID];
    delete slot.Get();
    slot = Ptr<Note>(note);
    if (ppNote != nullptr)
        *ppNote = note;
    return note->miUniqueID;
}

bool NoteCollection::RemoveNote(int32_t id)
{
    auto it = mNotes.find(id);
    if (it == mNotes.end())
        return false;
    delete it->second.Get();
    mNotes.erase(it);
    return true;
}

Note* NoteCollection::GetNote(int32_t id)
{
    auto it = mNotes.find(id);
    return it == mNotes.end() ? nullptr : it->second.Get();
}

void NoteCollection::Clear()
{
    for (auto& [id, note] : mNotes)
        delete note.Get();
    mNotes.clear();
    ResetNextUniqueID();
}

void NoteCollection::CollectIDs(Set<int>& out, bool clearFirst) const
{
    if (clearFirst)
        out.clear();
    for (const auto& [id, note] : mNotes)
        out.insert(id);
}

bool NoteCollection::UsesCategory(const String& category) const
{
    for (const auto& [id, note] : mNotes)
    {
        for (int32_t i = 0; i < note->mEntries.GetSize(); ++i)
        {
            if (note->mEntries[i]->mCategory.EqualsNoCase(category))
                return true;
        }
    }
    return false;
}

namespace NoteCategories
{
void Add(const String& name, const Color& color)
{
    NoteCategoryTable& table = NoteCategoryState();
    for (const auto& [key, category] : table.mCategories)
    {
        if (key.EqualsNoCase(name))
            return;
    }
    if (table.mCategories.size() >= kMaxCategories)
        return;
    NoteCategory& category = table.mCategories[name];
    category.miUniqueID = table.mIds.GetNextUniqueID(true);
    category.mName = name;
    category.mColor = color;
}

Color GetColor(const String& name)
{
    for (const auto& [key, category] : NoteCategoryState().mCategories)
    {
        if (key.EqualsNoCase(name))
            return category.mColor;
    }
    return Color();
}

NoteCategory* FindById(int32_t id)
{
    for (auto& [key, category] : NoteCategoryState().mCategories)
    {
        if (category.miUniqueID == id)
            return &category;
    }
    return nullptr;
}

size_t GetCount()
{
    return NoteCategoryState().mCategories.size();
}

void Clear()
{
    // A restart in place registers its categories again: they number from 1 as on a first start.
    NoteCategoryTable& table = NoteCategoryState();
    table.mCategories.clear();
    table.mIds.ResetNextUniqueID();
}
} // namespace NoteCategories
