#include "dialog/DialogItemInstance.h"

#include "dialog/DialogExchange.h"

DialogItemInstance::DialogItemInstance(const Ptr<DialogItem>& item, const String& name, int32_t dialogInstanceID,
                                       int32_t priority)
    : DialogBaseInstance<DialogItem>(item, name, dialogInstanceID, priority)
{
}

DialogItemInstance::~DialogItemInstance() = default;

MetaClassDescription* DialogItemInstance::GetTypeDescription() const
{
    return GetMetaClassDescription<DialogItemInstance>();
}

void DialogItemInstance::Execute() {}
void DialogItemInstance::Update() {}
void DialogItemInstance::SetDone(bool done)
{
    mbDone = done;
}
void DialogItemInstance::OnChoreEnd(PlaybackController*)
{
    SetDone(true);
}
bool DialogItemInstance::GetExitBranchLink(String& link) const
{
    if (mbExited)
        link = mExitBranchLink;
    return mbExited;
}
bool DialogItemInstance::IsVisible()
{
    return false;
}
bool DialogItemInstance::HasPlayableExchange()
{
    return false;
}
int32_t DialogItemInstance::CountAvailableExchanges()
{
    return 0;
}
bool DialogItemInstance::IsExchangeAvailable(int32_t)
{
    return false;
}
int32_t DialogItemInstance::GetCurrentExchangeIndex()
{
    return -1;
}
void DialogItemInstance::SetCurrentExchangeIndex(int32_t) {}
void DialogItemInstance::SetVisible(bool) {}
bool DialogItemInstance::AdvanceExchange()
{
    return false;
}
void DialogItemInstance::ReshuffleExchanges(int32_t) {}
bool DialogItemInstance::IsExchangePlayed(int32_t)
{
    return false;
}
void DialogItemInstance::SetExchangePlayed(int32_t, bool) {}
void DialogItemInstance::CollectUnplayedExchanges(int32_t, int32_t, DArray<int>&) {}
void DialogItemInstance::Reset() {}
String DialogItemInstance::GetDisplayText()
{
    return String();
}
String DialogItemInstance::GetFirstLineText()
{
    return String();
}
void DialogItemInstance::GetTexture(Handle<QXTexture>& texture)
{
    texture = mpElement ? mpElement->mhTexture : Handle<QXTexture>();
}
void DialogItemInstance::Exit() {}
DialogExchange* DialogItemInstance::GetExchange(int32_t index) const
{
    return mpElement ? mpElement->GetExchange(index) : nullptr;
}
void DialogItemInstance::DetachController() {}
