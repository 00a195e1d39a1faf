// The mail category: no mail service exists on this platform, so every function reads its arguments
// and answers no contacts, no e-mails and nothing sent. The only rules kept are the names of
// mailboxes and address types (compared without regard to case).

#include "script/ScriptFunctionCategory.h"
#include "script/functions/ScriptFunctionUnits.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

#include "core/text/String.h"

#include "lua.hpp"

namespace
{
const char* const kMailboxNames[] = {"inbox", "outbox"};
const char* const kMailAddressTypes[] = {"public_email", "console_email", "console_app"};

template <size_t N>
bool IsOneOf(lua_State* L, int index, const char* const (&names)[N])
{
    String text;
    if (lua_gettop(L) < index || !LuaReadText(L, index, text))
        return false;
    for (const char* name : names)
    {
        if (text.EqualsNoCase(String(name)))
            return true;
    }
    return false;
}

int PushMailFalse(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, 0);
    return 1;
}

int PushMailZero(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushinteger(L, 0);
    return 1;
}

int PushMailEmptyText(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushliteral(L, "");
    return 1;
}

int PushMailNil(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

// The optional address type and flag of the mailbox queries, read and dropped.
void ReadMailboxFilter(lua_State* L)
{
    const int count = lua_gettop(L);
    String addressType;
    if (count == 2 || count == 3)
        LuaReadText(L, 2, addressType);
    if (count == 3)
        (void)lua_toboolean(L, 3);
}

int luaMailInit(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaMailBeginSession(lua_State* L)
{
    return PushMailFalse(L);
}

int luaMailEndSession(lua_State* L)
{
    return PushMailFalse(L);
}

int luaMailGetAllContactIDs(lua_State* L)
{
    lua_settop(L, 0);
    lua_newtable(L);
    return 1;
}

int luaMailGetContactName(lua_State* L)
{
    return PushMailEmptyText(L);
}

int luaMailGetContactProps(lua_State* L)
{
    return PushMailNil(L);
}

int luaMailGetContactAddressType(lua_State* L)
{
    return PushMailNil(L);
}

// The one e-mail id is 0, for a known address type.
int luaMailCreateEmail(lua_State* L)
{
    const bool known = IsOneOf(L, 1, kMailAddressTypes);
    lua_settop(L, 0);
    if (known)
        lua_pushinteger(L, 0);
    else
        lua_pushnil(L);
    return 1;
}

int luaMailSetEmailSubject(lua_State* L)
{
    return PushMailFalse(L);
}

int luaMailSetEmailText(lua_State* L)
{
    return PushMailFalse(L);
}

int luaMailAddEmailRecipient(lua_State* L)
{
    return PushMailFalse(L);
}

int luaMailAddEmailFileAttachment(lua_State* L)
{
    if (lua_gettop(L) >= 2 && lua_type(L, 2) != LUA_TSTRING)
    {
        HandleBase attachment;
        GetHandleObjectInfoFromLua(attachment, L, 2);
    }
    return PushMailFalse(L);
}

int luaMailCanBeSent(lua_State* L)
{
    return PushMailFalse(L);
}

int luaMailSendAllEmails(lua_State* L)
{
    return PushMailZero(L);
}

int luaMailCheckMailboxEmail(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int luaMailGetNumMailboxEmails(lua_State* L)
{
    ReadMailboxFilter(L);
    return PushMailZero(L);
}

int luaMailGetMailboxEmailIDs(lua_State* L)
{
    const bool mailbox = IsOneOf(L, 1, kMailboxNames);
    ReadMailboxFilter(L);
    lua_settop(L, 0);
    if (mailbox)
        lua_newtable(L);
    else
        lua_pushnil(L);
    return 1;
}

int luaMailGetMailboxEmailSubject(lua_State* L)
{
    return PushMailEmptyText(L);
}

int luaMailGetMailboxEmailText(lua_State* L)
{
    return PushMailEmptyText(L);
}

int luaMailGetMailboxEmailNumAttachments(lua_State* L)
{
    return PushMailZero(L);
}

int luaMailSaveMailboxEmailAttachmentAs(lua_State* L)
{
    return PushMailFalse(L);
}

int luaMailDeleteMailboxEmail(lua_State* L)
{
    return PushMailFalse(L);
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kMailEntries[] = {
    {"MailDeleteMailboxEmail", &luaMailDeleteMailboxEmail},
    {"MailSaveMailboxEmailAttachmentAs", &luaMailSaveMailboxEmailAttachmentAs},
    {"MailGetMailboxEmailNumAttachments", &luaMailGetMailboxEmailNumAttachments},
    {"MailGetMailboxEmailText", &luaMailGetMailboxEmailText},
    {"MailGetMailboxEmailSubject", &luaMailGetMailboxEmailSubject},
    {"MailGetMailboxEmailIDs", &luaMailGetMailboxEmailIDs},
    {"MailGetNumMailboxEmails", &luaMailGetNumMailboxEmails},
    {"MailCheckMailboxEmail", &luaMailCheckMailboxEmail},
    {"MailSendAllEmails", &luaMailSendAllEmails},
    {"MailCanBeSent", &luaMailCanBeSent},
    {"MailAddEmailFileAttachment", &luaMailAddEmailFileAttachment},
    {"MailAddEmailRecipient", &luaMailAddEmailRecipient},
    {"MailSetEmailText", &luaMailSetEmailText},
    {"MailSetEmailSubject", &luaMailSetEmailSubject},
    {"MailCreateEmail", &luaMailCreateEmail},
    {"MailGetContactAddressType", &luaMailGetContactAddressType},
    {"MailGetContactProps", &luaMailGetContactProps},
    {"MailGetContactName", &luaMailGetContactName},
    {"MailGetAllContactIDs", &luaMailGetAllContactIDs},
    {"MailEndSession", &luaMailEndSession},
    {"MailBeginSession", &luaMailBeginSession},
    {"MailInit", &luaMailInit},
};
} // namespace

extern const ScriptFunctionCategory kMailScriptFunctions = {
    15, nullptr, kMailEntries, static_cast<int32_t>(sizeof(kMailEntries) / sizeof(kMailEntries[0]))};
