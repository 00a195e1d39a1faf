// The dialog tools' runs over every dialog resource of the game data, and the object collection of
// one resource's elements.

#include "address/ResourceRootLocation.h"
#include "dialog/DialogResource.h"
#include "meta/MetaOperations.h"
#include "resources/Handle.h"

namespace
{
// Calls visit(fileName, resource) for each dialog resource the root location lists that loads.
template <class Visit>
void ForEachDialogResourceFile(Visit&& visit)
{
    MetaClassDescription* type = GetMetaClassDescription<DialogResource>();
    if (type == nullptr || type->mpExt == nullptr)
        return;
    const String pattern = String("*.") + type->mpExt;
    ResourceFileNameSet names;
    GetRootResourceNames(names, &pattern);
    for (const String& name : names)
    {
        const String fileName = name.FileName();
        Handle<DialogResource> resource = Handle<DialogResource>::HandleFromName(Symbol(fileName));
        if (DialogResource* loaded = resource.GetObject())
            visit(fileName, *loaded);
    }
}

template <class T>
void CollectStoreObjects(const DialogResource::Store<T>& store, MetaOperationCollectObjects& visit)
{
    MetaClassDescription* type = GetMetaClassDescription<T>();
    for (const auto& entry : store)
        if (entry.second)
            PerformMetaOperation(entry.second.Get(), type, nullptr, eMetaOpId_CollectObjects, &CollectObjectsOfType,
                                 &visit);
}
} // namespace

void DialogResource::CollectObjects(MetaOperationCollectObjects& visit)
{
    PerformMetaOperation(this, GetMetaClassDescription<DialogResource>(), nullptr, eMetaOpId_CollectObjects,
                         &CollectObjectsOfType, &visit);
    CollectStoreObjects(mResDialogs, visit);
    CollectStoreObjects(mResBranches, visit);
    CollectStoreObjects(mResItems, visit);
    CollectStoreObjects(mResExchanges, visit);
    CollectStoreObjects(mResLines, visit);
    CollectStoreObjects(mResTexts, visit);
}

void CollectLangIDsOfAllDialogResources(DArray<int>& ids, bool skipOwn)
{
    ForEachDialogResourceFile([&](const String&, DialogResource& resource) { resource.CollectLangIDs(ids, skipOwn); });
}

void CountLangIDsOfAllDialogResources(DialogLangIDCounts& counts)
{
    ForEachDialogResourceFile([&](const String&, DialogResource& resource) { resource.CountLangIDs(counts); });
}

void CollectLangIDsPerDialogResource(Map<String, DArray<int>>& idsByFile, bool skipOwn)
{
    ForEachDialogResourceFile([&](const String& fileName, DialogResource& resource) {
        DArray<int>& ids = idsByFile[fileName];
        ids.mSize = 0;
        resource.CollectLangIDs(ids, skipOwn);
    });
}
