#pragma once

// Issue-tracker records the authoring tool attaches to a dialog. The game never reads them; only
// their names are stored, inside the stream's debug section.

#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"

class JiraRecordManager
{
public:
    virtual ~JiraRecordManager() = default;
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    // Record names; the records' tool data is not kept.
    Map<String, String> mRecords;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<JiraRecordManager>)
{
    return "JiraRecordManager";
}
template <>
MetaClassDescription* GetMetaClassDescription<JiraRecordManager>();
