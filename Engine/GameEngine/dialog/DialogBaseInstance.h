#pragma once

// DialogBaseInstance<T>: what the run-time instances of legacy dialog elements share (dialogs,
// branches and items). An instance runs one element of a resource on behalf of one DialogInstance
// (known by id through the dialog manager) and keeps what must outlive it in its own embedded set
// of "runtime_dialog_logic.prop", under the key of its name; the element's default set is that
// state's parent, so only changed values are kept. The base destructor prunes the state (keys equal
// to the defaults go; an empty state goes at the manager's next update).
//
// An instance may ask its DialogInstance to play the element's background chore once per entry;
// it then releases it again (StopBackgroundChore) before it goes. Dialog and branch instances stop
// and restart their chores through Suspend and Resume; the base's do nothing.
//
// Main thread only.

#include <cstdint>

#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"

class DialogBase;
class DialogBranch;
class DialogDialog;
class DialogItem;
class PropertySet;

// The work of DialogBaseInstance<T> that does not depend on the element's class.
namespace DialogInstanceState
{
// The instance's name: the given one, or the decimal text of the element's unique id when empty.
String MakeInstanceName(const DialogBase* element, const String& name);
// The state key of the instance so named: the element's cached key when the name is its id's text.
Symbol MakeInstanceKey(const DialogBase* element, const String& givenName, const String& instanceName);
// The instance's state set under the key (the name as a symbol), made with the element's default
// set as parent when missing (and `made` set then, when given); null when the runtime state set
// cannot be had.
Ptr<PropertySet> GetRuntimeProps(const DialogBase* element, Symbol key, bool* made = nullptr);
// Whether the runtime state set itself holds the key (parents are not searched).
bool HasRuntimeProps(Symbol key);
// Drops the keys equal to the defaults and queues the state (by name) for the manager's emptiness
// check; a state without keys of its own goes at once.
void SaveRuntimeState(const String& name, Symbol key);
// Runs the text as a script chunk and drops its results; nothing for an empty text.
void RunScript(const String& script);
// The background-chore pair (see the class).
bool StartBackgroundChore(const DialogBase* element, int32_t dialogInstanceID, int32_t priority, bool& entered,
                          bool& started);
void StopBackgroundChore(const DialogBase* element, int32_t dialogInstanceID, bool& started);
} // namespace DialogInstanceState

template <class T>
class DialogBaseInstance
{
public:
    DialogBaseInstance() = default;
    DialogBaseInstance(const Ptr<T>& element, const String& name, int32_t dialogInstanceID, int32_t priority)
        : mpElement(element), mName(DialogInstanceState::MakeInstanceName(element.Get(), name)),
          mDialogInstanceID(dialogInstanceID), mPriority(priority),
          mNameKey(DialogInstanceState::MakeInstanceKey(element.Get(), name, mName))
    {
    }
    DialogBaseInstance(const DialogBaseInstance& other) = default;
    DialogBaseInstance& operator=(const DialogBaseInstance& other) = default;
    // Prunes the state only when this instance may have changed it.
    virtual ~DialogBaseInstance()
    {
        if (mbStateTouched)
            SaveRuntimeState();
    }

    virtual void Suspend() {}
    virtual void Resume() {}
    virtual MetaClassDescription* GetTypeDescription() const { return GetMetaClassDescription<DialogBaseInstance>(); }
    virtual void* GetObjectPointer() { return this; }

    // The state for any use: the instance prunes it when it goes.
    Ptr<PropertySet> GetRuntimeProps() const
    {
        mbStateTouched = true;
        return DialogInstanceState::GetRuntimeProps(mpElement.Get(), mNameKey);
    }
    // The state for reading only: an instance that only reads leaves the state as it found it,
    // unless it had to make it.
    Ptr<PropertySet> ReadRuntimeProps() const
    {
        return DialogInstanceState::GetRuntimeProps(mpElement.Get(), mNameKey, &mbStateTouched);
    }
    bool HasRuntimeProps() const { return DialogInstanceState::HasRuntimeProps(mNameKey); }
    void SaveRuntimeState() const { DialogInstanceState::SaveRuntimeState(mName, mNameKey); }
    static void RunScript(const String& script) { DialogInstanceState::RunScript(script); }
    // Plays the element's own background chore through the owning DialogInstance (once until the
    // next stop); false when already entered or the element has no loadable chore.
    bool StartBackgroundChore()
    {
        return DialogInstanceState::StartBackgroundChore(mpElement.Get(), mDialogInstanceID, mPriority, mbEntered,
                                                         mbBackgroundChoreStarted);
    }
    // Releases the chore this instance started, when its DialogInstance still runs.
    void StopBackgroundChore()
    {
        DialogInstanceState::StopBackgroundChore(mpElement.Get(), mDialogInstanceID, mbBackgroundChoreStarted);
    }

    const String& GetName() const { return mName; }
    int32_t GetDialogInstanceID() const { return mDialogInstanceID; }
    int32_t GetPriority() const { return mPriority; }

    Ptr<T> mpElement;
    String mName;
    int32_t mDialogInstanceID = -1;
    bool mbEntered = false;
    bool mbSuspended = false;
    int32_t mPriority = 0;
    bool mbBackgroundChoreStarted = false;
    // mName as the key of the state, made once.
    Symbol mNameKey;
    // Whether the state was asked for a change or made by this instance.
    mutable bool mbStateTouched = false;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogBaseInstance<DialogDialog>>)
{
    return "DialogBaseInstance<DialogDialog>";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogBaseInstance<DialogBranch>>)
{
    return "DialogBaseInstance<DialogBranch>";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogBaseInstance<DialogItem>>)
{
    return "DialogBaseInstance<DialogItem>";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogBaseInstance<DialogDialog>>();
template <>
MetaClassDescription* GetMetaClassDescription<DialogBaseInstance<DialogBranch>>();
template <>
MetaClassDescription* GetMetaClassDescription<DialogBaseInstance<DialogItem>>();
