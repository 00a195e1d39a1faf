#pragma once

// IdleManager: the one owner of the idle groups, by name (a dialog context's group is named after
// its run id: DialogContextIdleGroupName). Once per frame, as a periodic object, it deletes every
// group none of whose slots plays any more. The one manager is a global made before the engine
// starts and destroyed at process exit. Main thread only.

#include <cstdint>

#include "chore/IdleGroup.h"
#include "containers/Map.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"

class ResourceConcreteLocation;

class IdleManager : public Periodic
{
public:
    // The name of the property file the project's slot defaults live in.
    static constexpr const char* kProjectIdlePropsName = "project_idle.prop";
    // The base priority of every slot in that file as CreateProjectIdleProps writes it.
    static constexpr int32_t kProjectIdleBasePriority = -998;

    IdleManager() = default;
    ~IdleManager() override;
    IdleManager(const IdleManager&) = delete;
    IdleManager& operator=(const IdleManager&) = delete;

    // The global manager.
    static IdleManager& Get();

    // Deletes the groups whose slots have all fallen silent.
    void Update() override;

    IdleGroup* FindIdleGroup(const Symbol& name) const;
    // The group, made empty when missing and `create` is set; else null.
    IdleGroup* GetIdleGroup(const Symbol& name, bool create);
    // A new empty group under the name; null, and nothing changed, when the name exists.
    IdleGroup* CreateIdleGroup(const Symbol& name);
    // Deletes the group (and its instances); false when there was none.
    bool RemoveIdleGroup(const Symbol& name);
    void RemoveAllIdleGroups();

    // Writes the project's default slot file into the location: the background slot and idle slots
    // 1 to 10, each at base priority -998 with its display name; merged into an existing file.
    // False when nothing could be written.
    static bool CreateProjectIdleProps(const Ptr<ResourceConcreteLocation>& location);

    const Map<Symbol, Ptr<IdleGroup>, std::less<Symbol>>& GetIdleGroups() const { return mIdleGroups; }

private:
    Map<Symbol, Ptr<IdleGroup>, std::less<Symbol>> mIdleGroups;
};

// The group name of a dialog context: "DlgContext" followed by its decimal run id.
Symbol DialogContextIdleGroupName(int32_t contextId);

// Start-up: the descriptions of the manager's, groups' and instances' containers.
void RegisterIdleTypes();
// Shutdown: deletes every group, killing the idles still playing while the controllers, their
// scenes and their pools are still there (the global manager itself outlives the engine).
void StopIdles();

constexpr const char* MetaTypeNameOf(MetaTypeTag<IdleManager>)
{
    return "IdleManager";
}
