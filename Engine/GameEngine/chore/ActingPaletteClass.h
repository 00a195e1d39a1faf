#pragma once

// ActingPaletteClass: one mood or manner of acting of a style guide. It owns its palettes, accent
// palettes and palette groups (exactly one owner each: copies make new objects, moves hand the
// pointers over) and hands out their ids; one group is the default group.

#include <cstdint>

#include "chore/ActingAccentPalette.h"
#include "chore/ActingPalette.h"
#include "chore/ActingPaletteGroup.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/Ptr.h"

class Agent;
class StyleGuide;

class ActingPaletteClass : public UID::Generator, public UID::Owner, public ActingOverridablePropOwner
{
public:
    // mFlags bits: 0 after a successful read or write, 1 the stream holds accent palettes.
    static constexpr uint32_t kStoredFlag = 0x1;
    static constexpr uint32_t kHasAccentPalettes = 0x2;

    // Defaults, then the "Default" group as the default group.
    ActingPaletteClass();
    // A deep copy (CopyFrom with the source's parent and generator state).
    ActingPaletteClass(const ActingPaletteClass& other);
    ActingPaletteClass& operator=(const ActingPaletteClass& other);
    // Hands every owned object over; the source is left without palettes or groups.
    ActingPaletteClass(ActingPaletteClass&& other) noexcept;
    ActingPaletteClass& operator=(ActingPaletteClass&& other) noexcept;
    ~ActingPaletteClass() override;
    MetaClassDescription* GetMetaClassDescription() override;
    void* GetObjectPointer() override { return this; }

    ActingPalette* AddPalette();
    void RemovePalette(int32_t id);
    void ClearPalettes();
    ActingPalette* FindPaletteByID(int32_t id) const;
    void GetPalettesInGroup(DCArray<ActingPalette*>& out, int32_t groupID) const;
    ActingAccentPalette* AddAccentPalette();
    void RemoveAccentPalette(int32_t id);
    void ClearAccentPalettes();
    ActingAccentPalette* FindAccentPaletteByID(int32_t id) const;
    void GetAccentPalettesInGroup(DCArray<ActingAccentPalette*>& out, int32_t groupID) const;

    // A group with the name as given, the next id and weight 1.
    ActingPaletteGroup* AddNamedGroup(const String& name);
    ActingPaletteGroup* AddDefaultGroup();
    // An empty name becomes the first free "New Group n" (names compared ignoring case).
    ActingPaletteGroup* AddGroup(const String& name);
    // Not the default group; its palettes are deleted or moved to the default group.
    void RemoveGroup(int32_t id, bool deletePalettes);
    ActingPaletteGroup* GetDefaultGroup() const;
    bool SetDefaultGroup(int32_t id);
    ActingPaletteGroup* FindGroupByID(int32_t id) const;
    ActingPaletteGroup* FindGroupByName(const String& name) const;
    // A weighted draw from the engine's shared generator; kept until a call without `keep`.
    ActingPaletteGroup* GetRandomGroup(bool keep);
    bool HasAnyLoadedResource() const;

    // The destination becomes a copy of the source (new objects, ids kept), parented to hParent,
    // with a new id of its own from the owner's generator.
    static void CopyFrom(const ActingPaletteClass& source, ActingPaletteClass& destination, UID::Generator& owner,
                         const Handle<PropertySet>& hParent);

    // The run-time record of one style idle slot of one agent (chore/PaletteClassStatus.h), and
    // the status operations over the four slot maps (chore/PaletteClassStatusMaps.cpp).
    class PaletteClassStatus;
    static constexpr int32_t kStatusSlotKinds = 4;
    // One slot map: per "<agent name>:<scene name>", the slot's statuses in creation order.
    using StatusArray = DCArray<Ptr<PaletteClassStatus>>;
    using StatusMap = Map<String, StatusArray, std::less<String>>;
    // The slot maps' key of the agent: its name, ":" and its scene's name (empty for no agent).
    static String MakeAgentSceneKey(const Agent* pAgent);
    // Finds or inserts the key and gives it the array; both arguments are consumed.
    static void StorePaletteClassStatusArray(StatusMap& map, String key, StatusArray statuses);
    // Makes the agent's slot `kind` (1 to 4) play the class's group (-1: the default group), or
    // stops it when the class is null. False only when nothing changes.
    static bool SetStatusPaletteClass(int32_t kind, Agent* pAgent, const Handle<StyleGuide>& hGuide,
                                      ActingPaletteClass* pClass, bool flag, int32_t groupID, int32_t dialogID);
    // The same for one animation or chore; an empty one stops the slot.
    static bool SetStatusResource(int32_t kind, Agent* pAgent, const AnimOrChore& resource, bool flag,
                                  int32_t dialogID);
    // The current status of the agent's slot, or null.
    static PaletteClassStatus* FindStatus(int32_t kind, Agent* pAgent);
    static void UpdateAllStatus(float timeStep);
    static void StopAllStatusForDialog(int32_t dialogID);
    static void DeleteAllStatus();
    static void PurgeFinishedStatus();
    static int32_t CountStatus();
    // Deletes every status that plays a group of the class (a class going away).
    static void DeleteStatusOfClass(const ActingPaletteClass* pClass);

    String mName;
    DCArray<Ptr<ActingPalette>> mPalettePtrs;
    DCArray<Ptr<ActingAccentPalette>> mAccentPalettePtrs;
    DCArray<Ptr<ActingPaletteGroup>> mPaletteGroupPtrs;
    DCArray<String> mAlternateNames;
    int32_t mDefaultPaletteGroupID = -1;
    int32_t miRandomGroupID = -1;
    Flags mFlags;
    bool mInstantChange = false;

private:
    void DeleteOwned();
    void TakeOwned(ActingPaletteClass& other) noexcept;
};

inline void PtrModifyRefCount(ActingPaletteClass*, int) {}

// Whether an object of the list before `upTo` holds the id (load repairs keep ids unique).
template <class T>
bool IsUniqueIDTakenBefore(const DCArray<Ptr<T>>& list, int32_t upTo, int32_t id)
{
    for (int32_t i = 0; i < upTo; ++i)
    {
        if (list[i]->miUniqueID == id)
            return true;
    }
    return false;
}

// The generator's next id that no object of the list holds (a stored generator below 1 restarts at
// 1 first).
template <class T>
int32_t NextFreeUniqueID(UID::Generator& ids, const DCArray<Ptr<T>>& list)
{
    for (;;)
    {
        if (ids.miNextUniqueID < 1)
            ids.ResetNextUniqueID();
        const int32_t id = ids.GetNextUniqueID(true);
        if (!IsUniqueIDTakenBefore(list, list.GetSize(), id))
            return id;
    }
}

// The class's meta stream operations (members, then palettes, accent palettes and groups; load
// repairs; the second pass re-parents every palette).
int32_t ActingPaletteClassSerialize(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                    void* pUserData);
int32_t ActingPaletteClassSerializeComplete(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                            void* pUserData);
int32_t ActingPaletteClassLoadDependents(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                         void* pUserData);

constexpr const char* MetaTypeNameOf(MetaTypeTag<ActingPaletteClass>)
{
    return "ActingPaletteClass";
}
template <>
MetaClassDescription* GetMetaClassDescription<ActingPaletteClass>();
