#include "app/platform/MailService.h"

VHGMail::~VHGMail()
{
    for (auto& [id, email] : mAuthoredEmails)
    {
        delete email.Get();
        email = nullptr;
    }
    for (auto& [id, contact] : mContacts)
    {
        delete contact.Get();
        contact = nullptr;
    }
}

VHGMail* VHGMail::Get()
{
    static VHGMailWin32 sMail;
    return &sMail;
}

VHGContact* VHGMail::FindContact(int32_t id) const
{
    const auto found = mContacts.find(id);
    return found != mContacts.end() ? found->second.Get() : nullptr;
}

VHGAuthoredEmail* VHGMail::FindAuthoredEmail(int32_t id) const
{
    const auto found = mAuthoredEmails.find(id);
    return found != mAuthoredEmails.end() ? found->second.Get() : nullptr;
}

void VHGMail::GetAllContactIds(Set<int32_t>& ids) const
{
    ids.clear();
    for (const auto& [id, contact] : mContacts)
        ids.insert(id);
}

void VHGMail::DeleteAuthoredEmail(int32_t id)
{
    const auto found = mAuthoredEmails.find(id);
    if (found == mAuthoredEmails.end())
        return;
    VHGAuthoredEmail* email = found->second.Get();
    mAuthoredEmails.erase(found);
    delete email;
}
