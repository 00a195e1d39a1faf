#pragma once

// StyleGuide (resource extension "style"): the acting resource of a character, a list of palette
// classes (one of them the default) and the overridable acting values every class inherits. The
// guide owns its classes and hands out their ids. Older files hold the classes by value and the
// default class by index; loading converts both.

#include <cstdint>

#include "chore/ActingPaletteClass.h"
#include "containers/DCArray.h"
#include "core/text/String.h"

class MergeInGuideInfo;
class ResourceConcreteLocation;

class StyleGuide : public UID::Generator, public ActingOverridablePropOwner
{
public:
    // mFlags bit 0: the classes follow the members in pointer form.
    static constexpr uint32_t kClassesAfterMembers = 0x1;

    // The acting keys, the preference defaults when the preferences are loaded, and the three
    // intensity multiplier ranges at [1, 1].
    StyleGuide();
    StyleGuide(const StyleGuide&) = delete;
    StyleGuide& operator=(const StyleGuide&) = delete;
    ~StyleGuide() override;
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    // A new class with the next id, parented to the guide's set; the default when asked and alone.
    ActingPaletteClass* AddPaletteClass(bool makeDefaultIfFirst);
    ActingPaletteClass* FindPaletteClassByID(int32_t id) const;
    // By name ignoring case, else by an alternate name ignoring case.
    ActingPaletteClass* FindPaletteClass(const String& name) const;
    ActingPaletteClass* GetDefaultPaletteClass() const;
    bool SetDefaultPaletteClass(int32_t id);
    void RemovePaletteClass(int32_t id);
    ActingPaletteClass* GetUserPaletteClass();
    void ResetRandomGroupIDs();
    bool ClearAllPalettes();
    DCArray<Ptr<ActingPaletteClass>>* GetPaletteClassPtrs() { return &mPaletteClassPtrs; }
    // Appends the class names, each followed by a blank, then "Default: " and the default class's
    // name with a blank (nothing after "Default: " without a default class).
    void AppendText(String& out) const;
    // This guide becomes a deep copy of the other.
    void CopyFrom(StyleGuide& other);
    // Adds the classes of the record's guide (a MergeInMoodInfo: only the named ones; an exact
    // MergeInGuideInfo also takes the guide-level values); nothing when that guide does not load.
    void MergeIn(MergeInGuideInfo& info);

    // Writes the project's acting defaults ("project_auto_acting.prop") into the location, merged
    // into a file already there (chore/ActingProjectProps.cpp). False when nothing could be written.
    static bool CreateProjectProps(const Ptr<ResourceConcreteLocation>& location);
    // The preferences' look-at keys drive the look-at switches (chore/ActingProjectProps.h) from
    // start-up, once the project's files joined the preferences, to shutdown.
    static void RegisterPreviewCallbacks();
    static void UnregisterPreviewCallbacks();

    int32_t mDefPaletteClassID = -1;
    bool mbGeneratesLookAts = true;
    DCArray<Ptr<ActingPaletteClass>> mPaletteClassPtrs;
    Flags mFlags;
    DCArray<ActingPaletteClass> mPaletteClasses;
    int32_t mDefPaletteClassIndex = -1;

private:
    void DeleteClasses();
};

inline void PtrModifyRefCount(StyleGuide*, int) {}

constexpr const char* MetaTypeNameOf(MetaTypeTag<StyleGuide>)
{
    return "StyleGuide";
}
template <>
MetaClassDescription* GetMetaClassDescription<StyleGuide>();
