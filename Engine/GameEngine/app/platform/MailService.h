#pragma once

// The platform's mail service: contacts, e-mails the game writes and e-mails in a mailbox. On the
// PC nothing creates any of them, so every query answers that there is nothing; the service is
// reduced to its lookups, its deletion of what it owns and the shutdown notification. One service
// object lives for the whole process.

#include "containers/Map.h"
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "meta/UID.h"

#include <cstdint>

class VHGContact : public UID::Owner
{
public:
    ~VHGContact() override = default;
    // The contact's display name (none on the PC).
    virtual String GetName() const { return String(); }
};

class VHGAuthoredEmail : public UID::Owner
{
public:
    explicit VHGAuthoredEmail(int32_t kind = 0) : mKind(kind) {}
    ~VHGAuthoredEmail() override = default;
    // Whether the e-mail may still be edited (always, as on every platform).
    virtual bool IsEditable() const { return true; }

    int32_t mKind;
};

// Owned by the service's maps, which delete them explicitly: the pointers count nothing.
inline void PtrModifyRefCount(VHGContact*, int) {}
inline void PtrModifyRefCount(VHGAuthoredEmail*, int) {}

class VHGMail : public UID::Generator
{
public:
    ~VHGMail() override;

    // The process's mail service.
    static VHGMail* Get();

    // Called by the engine shutdown; nothing to end on the PC.
    virtual void Shutdown() {}

    VHGContact* FindContact(int32_t id) const;
    VHGAuthoredEmail* FindAuthoredEmail(int32_t id) const;
    // Empties `ids` and inserts every contact id.
    void GetAllContactIds(Set<int32_t>& ids) const;
    // Removes the e-mail of that id and deletes it (nothing without one).
    void DeleteAuthoredEmail(int32_t id);

protected:
    Map<int32_t, Ptr<VHGContact>> mContacts;
    Map<int32_t, Ptr<VHGAuthoredEmail>> mAuthoredEmails;
};

// The PC's mail service: adds nothing to the empty answers.
class VHGMailWin32 final : public VHGMail
{
};
