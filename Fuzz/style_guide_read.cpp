// libFuzzer target of style guides ("style"): the input is read as a binary meta stream into a
// StyleGuide (classes in both stored forms, palettes, accent palettes, groups, resources and their
// override sets). A guide that reads loads its dependent clips and is copied; afterwards (the
// guide and its copy) class ids are unique and at least 1, the default class exists when there are
// classes, every class holds a group with unique ids and every palette's group exists. With
// STYLE_GUIDE_FUZZ_SEEDS=<folder> set, guides written by the engine's writer go there first.

#include "FuzzSupport.h"
#include "animation/Animation.h"
#include "chore/ChoreStartUp.h"
#include "chore/StyleGuide.h"
#include "meta/MetaOperations.h"

#include <cstdlib>

namespace
{
void WriteStyleGuideSeeds(const char* folder)
{
    int seed = 0;
    {
        StyleGuide empty;
        WriteSeedFile(folder, seed++, ".style", WriteFuzzObject(empty));
    }
    StyleGuide guide;
    guide.SetPriority(30);
    for (const char* name : {"calm", "angry", "sad"})
    {
        ActingPaletteClass* mood = guide.AddPaletteClass(true);
        mood->mName = name;
        mood->mAlternateNames.Push(String(name) + "_alt");
        ActingPaletteGroup* group = mood->AddGroup(String());
        ActingPaletteGroup::ActingPaletteTransition transition;
        transition.mTransition = "Default";
        group->mTransitions.push_back(transition);
        ActingPalette* palette = mood->AddPalette();
        palette->mGroupMembershipUID = group->miUniqueID;
        palette->SetFadeTime(0.5f);
        palette->AddResource(Symbol("wave.anm"), GetMetaClassDescription<Animation>())->SetPriority(4);
        mood->AddAccentPalette()->AddResource(Symbol("blink.anm"), GetMetaClassDescription<Animation>());
    }
    WriteSeedFile(folder, seed++, ".style", WriteFuzzObject(guide));
    // The older by-value class form, written as older files stored it (members alone).
    StyleGuide older;
    older.mFlags.mFlags = 0;
    older.mDefPaletteClassIndex = 1;
    for (int i = 0; i < 2; ++i)
        older.mPaletteClasses.AddDefault()->AddPalette();
    Ptr<DataStream> target =
        CreateMemoryStream(ResourceAddress(Symbol("older.style"), ResourceAddress::eScheme_Memory), nullptr);
    MetaStream stream;
    RequireFuzzSetUp(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()), "seed stream");
    MetaOperation_SerializeDefault(&older, GetMetaClassDescription<StyleGuide>(), nullptr, &stream);
    stream.Close();
    WriteSeedFile(folder, seed++, ".style", target);
}

template <class T>
bool IdsUniqueAndPositive(const DCArray<Ptr<T>>& list)
{
    for (int32_t i = 0; i < list.GetSize(); ++i)
    {
        if (list[i]->miUniqueID < 1 || IsUniqueIDTakenBefore(list, i, list[i]->miUniqueID))
            return false;
    }
    return true;
}

void RequireGuideInvariants(const StyleGuide& guide)
{
    const DCArray<Ptr<ActingPaletteClass>>& classes = guide.mPaletteClassPtrs;
    RequireFuzzSetUp(IdsUniqueAndPositive(classes), "class ids unique and at least 1");
    RequireFuzzSetUp(classes.GetSize() == 0 || guide.GetDefaultPaletteClass() != nullptr, "a default class");
    for (int32_t i = 0; i < classes.GetSize(); ++i)
    {
        const ActingPaletteClass& mood = *classes[i];
        RequireFuzzSetUp(mood.mPaletteGroupPtrs.GetSize() > 0, "every class holds a group");
        RequireFuzzSetUp(IdsUniqueAndPositive(mood.mPaletteGroupPtrs) && IdsUniqueAndPositive(mood.mPalettePtrs) &&
                             IdsUniqueAndPositive(mood.mAccentPalettePtrs),
                         "ids unique within a class");
        for (int32_t p = 0; p < mood.mPalettePtrs.GetSize(); ++p)
            RequireFuzzSetUp(mood.FindGroupByID(mood.mPalettePtrs[p]->mGroupMembershipUID) != nullptr,
                             "every palette's group exists");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("STYLE_GUIDE_FUZZ_SEEDS"))
        WriteStyleGuideSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StyleGuide guide;
    if (!ReadFuzzObject(FuzzInputStream(data, size), guide))
        return 0;
    RequireGuideInvariants(guide);
    PerformMetaOperation(&guide, GetMetaClassDescription<StyleGuide>(), nullptr, eMetaOpId_Load, nullptr, nullptr);
    StyleGuide copy;
    copy.CopyFrom(guide);
    RequireGuideInvariants(copy);
    RequireFuzzSetUp(copy.mPaletteClassPtrs.GetSize() == guide.mPaletteClassPtrs.GetSize(), "a copy of every class");
    return 0;
}
