#pragma once

// DialogBase: what every element of a legacy dialog resource has (its kind, unique id, owner, rule,
// style guides, background chore, descriptive name, flags and task id) and the virtual interface
// through which the resource and the run time treat the six element classes alike. Elements live
// in the keyed stores of their DialogResource, which owns them; they name each other by store key
// (child lists) and by unique id (the parent link). Main thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "chore/Chore.h"
#include "containers/DArray.h"
#include "containers/DCArray.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "dialog/DialogKeys.h"
#include "resources/Handle.h"

class DialogResource;
class MetaStream;
class PropertySet;
class RandomGenerator;
class Rule;
class StyleGuideRef;

// The element kinds (mDialogElemType).
enum DialogElemKind : int32_t
{
    eDialogElem_Line = 0,
    eDialogElem_Exchange = 1,
    eDialogElem_Item = 2,
    eDialogElem_Branch = 3,
    eDialogElem_Dialog = 4,
    eDialogElem_Text = 5,
};

// Language resource id to the number of its uses.
using DialogLangIDCounts = std::unordered_map<int32_t, int32_t>;

class DialogBase
{
public:
    // mFlags bit 0: the element carries a rule.
    static constexpr uint32_t kFlag_HasRule = 0x1;

    DialogBase(DialogResource* pOwner, int32_t kind);
    // Field-wise, the rule and style guides copied too (the resource's own copy uses it).
    DialogBase(const DialogBase& other);
    DialogBase& operator=(const DialogBase&) = delete;
    virtual ~DialogBase();

    // The kind's default property set ("Default_Dialog_<Kind>.prop") when it is in the object
    // cache; none for texts.
    virtual Handle<PropertySet> GetDefaultProps() const = 0;
    virtual void RemoveChildren() {}
    virtual void CollectLangIDs(DArray<int>& ids, bool skipOwn, bool recurse);
    virtual void CountLangIDs(DialogLangIDCounts& counts, bool skipOwn, bool recurse);
    virtual const String& GetName(bool refresh);
    virtual bool IsVisible() { return false; }
    virtual bool HasUIDs() { return mUID != 0; }
    // Moves the child with that key one step in its list; true when the key is a child (moved or
    // not). The base has no children and answers true.
    virtual bool MoveChild(int32_t, bool) { return true; }
    virtual int32_t GetID() const = 0;
    virtual void PropagateParentUID() {}
    virtual MetaClassDescription* GetMetaClassDescription() const = 0;
    virtual void* GetObjectPointer() { return this; }

    // The rule, created (flag 0x4, the game-logic properties) when absent.
    Rule* GetRule();
    void DeleteRule();
    // The rule's name: "<resource name>:<element name>", or empty for an empty rule.
    void UpdateRuleName();
    // One step among its siblings: through the parent's MoveChild, else in the resource's
    // top-level lists.
    bool Move(bool up);
    // The element whose mUID is mParentUID, or null.
    DialogBase* FindParent() const;
    // The common part of element assignment (not the ids, descriptive name, task id or guides).
    void CopyBase(const DialogBase& other);
    const String& GetResourceName() const;
    // The object cache's existing record of the owner's name, a null handle when there is none.
    Handle<DialogResource> GetResourceHandle() const;
    // The chore to play in the background: the element's own once loaded, else with inherit the
    // parent's own (one level), else none.
    Handle<Chore> GetBackgroundChore(bool inherit) const;
    // The element's own background chore, changed in memory only.
    void SetBackgroundChore(const Handle<Chore>& chore) { mhBackgroundChore = chore; }
    // True without a dependent branch name; else whether the first branch of that name (ASCII case
    // ignored, lowest key of the resource) offers a visible item that is no fallback.
    bool IsDependentVisBranchSatisfied() const;

    // The text of a line of the current language database: -1 and "" without a database, the id
    // when the new text is not empty, -1 when it is, 0 (and "") when the database has no such line.
    static int32_t SetLanguageResourceText(int32_t id, const String& text);
    static String GetLanguageResourceText(int32_t id);

    // The decimal text of mUID and that text as a symbol: what a run-time instance given no name
    // of its own is known by. Made again only when mUID has changed since, so the instances a
    // branch makes on every offer of its choices share one conversion and one hash.
    const String& GetUIDName() const;
    Symbol GetUIDKey() const;

    // Stream passes of the common part (operations 74 and 75).
    int32_t SerializeBase(MetaStream& stream);
    int32_t SerializeBaseComplete(MetaStream& stream);

    int32_t mDialogElemType = 0;
    Rule* mpRule = nullptr;
    String mDependentVisBranch;
    DCArray<StyleGuideRef>* mpStyleGuides = nullptr;
    bool mbHasStyleGuides = false;
    uint32_t mUID = 0;
    uint32_t mParentUID = 0;
    DialogResource* mpResource = nullptr;
    String mDescriptiveName;
    Flags mFlags;
    uint32_t mTaskID = 0;
    Handle<Chore> mhBackgroundChore;

private:
    void RefreshUIDName() const;

    // GetUIDName's cache: mUIDName and mUIDKey hold mNamedUID's text once mbUIDNamed is set.
    mutable bool mbUIDNamed = false;
    mutable uint32_t mNamedUID = 0;
    mutable String mUIDName;
    mutable Symbol mUIDKey;
};

inline void PtrModifyRefCount(DialogBase*, int) {}

// The first of prefix + 1, prefix + 2, ... that no element of the list has as its name (ASCII case
// ignored).
template <class T>
String MakeUniqueElementName(const std::vector<T*>& elements, const String& prefix)
{
    for (int32_t n = 1;; ++n)
    {
        String candidate = prefix;
        candidate += String(n);
        bool taken = false;
        for (const T* element : elements)
            taken = taken || (element != nullptr && element->mName.EqualsNoCase(candidate));
        if (!taken)
            return candidate;
    }
}

// A random float from min to max: min + float(r) * 2^-32 * (max - min) in single precision, r the
// generator's next output (the engine's shared one when none is given). Since r is rounded to a
// float first, max itself can come out.
float RandomRange(float min, float max, RandomGenerator* pGenerator = nullptr);

// The object cache's record of a set, a null handle when there is none (never created here).
Handle<PropertySet> FindDialogDefaultProps(const char* pName);
// Creates the default property sets of dialogs, branches, items, exchanges and lines, in that
// order (the item's with the defaults of every item instance's state).
void CreateDefaultDialogElementProps();

// Swaps the key at index with its neighbour before (up) or after it; false at that end.
bool SwapDialogKey(DArray<int>& list, int32_t index, bool up);
// Index of the first occurrence of key, or -1.
int32_t FindDialogKey(const DArray<int>& list, int32_t key);
// Takes out the entry at index, later keys moving up one place.
void EraseDialogKeyAt(DArray<int>& list, int32_t index);
// Takes out every occurrence of key, keeping the order of the others.
void EraseDialogKey(DArray<int>& list, int32_t key);

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogBase>)
{
    return "DialogBase";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogBase>();
