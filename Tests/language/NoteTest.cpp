// Notes: ids of notes and entries, copies, categories, and the stored form.

#include <gtest/gtest.h>

#include "language/Note.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
TEST(NoteTest, CollectionsNumberTheirNotesFromOne)
{
    NoteCollection notes;
    Note* first = nullptr;
    EXPECT_EQ(notes.AddNote(&first), 1);
    EXPECT_EQ(notes.AddNote(), 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(notes.GetNote(1), first);
    EXPECT_TRUE(notes.RemoveNote(2));
    EXPECT_FALSE(notes.RemoveNote(2));
    EXPECT_EQ(notes.GetNote(2), nullptr);
    notes.Clear();
    EXPECT_EQ(notes.AddNote(), 1);
}

TEST(NoteTest, EntriesAreStampedNumberedAndRemovedInPlace)
{
    Note note;
    Note::Entry* a = note.AddEntry();
    Note::Entry* b = note.AddEntry();
    Note::Entry* c = note.AddEntry();
    EXPECT_EQ(a->miUniqueID, 1);
    EXPECT_EQ(c->miUniqueID, 3);
    EXPECT_NE(a->mDlgObjID, b->mDlgObjID);
    EXPECT_NE(a->mStamp.mYear, 0);
    EXPECT_TRUE(note.RemoveEntry(2));
    ASSERT_EQ(note.mEntries.GetSize(), 2);
    EXPECT_EQ(note.mEntries[1].Get(), c);
    EXPECT_EQ(note.GetEntry(3), c);
    EXPECT_EQ(note.GetEntry(2), nullptr);
}

TEST(NoteTest, CopiesOwnNewNotesAndEntries)
{
    auto source = std::make_unique<NoteCollection>();
    Note* note = nullptr;
    source->AddNote(&note);
    note->mName = "todo";
    Note::Entry* entry = note->AddEntry();
    entry->mText = "Check the line.";
    entry->mCategory = "Dialog";
    {
        NoteCollection copy(*source);
        ASSERT_NE(copy.GetNote(1), nullptr);
        EXPECT_NE(copy.GetNote(1), note);
        EXPECT_EQ(copy.GetNote(1)->mName, String("todo"));
        EXPECT_NE(copy.GetNote(1)->mEntries[0].Get(), entry);
        EXPECT_EQ(copy.GetNote(1)->mEntries[0]->mText, String("Check the line."));
        EXPECT_TRUE(copy.UsesCategory(String("DIALOG")));
        EXPECT_FALSE(copy.UsesCategory(String("Art")));
    }
    EXPECT_EQ(source->GetNote(1)->mEntries[0]->mText, String("Check the line."));
    Set<int> ids;
    ids.insert(9);
    source->CollectIDs(ids, true);
    EXPECT_EQ(ids, (Set<int>{1}));
}

TEST(NoteTest, CategoriesIgnoreCaseAndStopAtFifty)
{
    NoteCategories::Clear();
    Color red;
    red.r = 1.0f;
    NoteCategories::Add(String("Dialog"), red);
    NoteCategories::Add(String("DIALOG"), Color());
    EXPECT_EQ(NoteCategories::GetCount(), 1u);
    EXPECT_EQ(NoteCategories::GetColor(String("dialog")).r, 1.0f);
    const Color none = NoteCategories::GetColor(String("art"));
    EXPECT_EQ(none.r, 0.0f);
    EXPECT_EQ(none.a, 1.0f);
    for (int i = 0; i < 60; ++i)
        NoteCategories::Add(String::Format("category %d", i), Color());
    EXPECT_EQ(NoteCategories::GetCount(), 50u);
    NoteCategory* first = NoteCategories::FindById(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mName, String("Dialog"));
    EXPECT_EQ(NoteCategories::FindById(999), nullptr);
    NoteCategories::Clear();
    // After the shutdown's clear the ids start again.
    NoteCategories::Add(String("Art"), Color());
    first = NoteCategories::FindById(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mName, String("Art"));
    NoteCategories::Clear();
}

TEST(NoteStoredFormTest, ReadNotesKeepTheirStoredIdsAndWriteTheSameBytes)
{
    NoteCollection notes;
    Note* note = nullptr;
    notes.AddNote(&note);
    note->mName = "lines";
    for (int32_t id : {2, 5, 6})
    {
        Note::Entry* entry = note->AddEntry();
        entry->miUniqueID = id;
        entry->mAuthor = "dev";
        entry->mText = String::Format("entry %d", id);
    }
    note->miNextUniqueID = 7;
    int32_t result = eMetaOp_Fail;
    const Bytes written = WriteObject(notes, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    NoteCollection back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    Note* read = back.GetNote(1);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->mEntries.GetSize(), 3);
    EXPECT_EQ(read->mEntries[0]->miUniqueID, 2);
    EXPECT_EQ(read->mEntries[2]->miUniqueID, 6);
    EXPECT_EQ(read->GetNextUniqueID(false), 7);
    EXPECT_EQ(read->mName, String("lines"));
    EXPECT_EQ(WriteObject(back), written);

    // A stream cut inside an entry fails the read.
    Bytes cut = written;
    cut.resize(cut.size() - 6);
    NoteCollection partial;
    EXPECT_NE(ReadObject(cut, partial), eMetaOp_Succeed);
}
} // namespace
