#pragma once

// The social-network login service (a browser login on the PC): it says it is enabled, answers a
// token request with success and no token. One service exists at a time, made by the first engine
// initialisation and kept across restarts.

#include "core/text/String.h"

#include <cstdint>

struct lua_State;

class VHFacebook
{
public:
    virtual ~VHFacebook() = default;
    // True when the request succeeded; the token is written only when one was obtained.
    virtual bool RequestAccessToken(String& token, lua_State* context) = 0;
    virtual String GetAccessToken() = 0;
    virtual bool IsEnabled() { return true; }

    // The signed 64-bit decimal number at the start of the text (after blanks, with a sign); 0 when
    // the text does not start with one or the number does not fit in 64 bits.
    void SetAppId(const String& text);
    int64_t GetAppId() const { return mAppId; }
    void SetPermissions(const String& permissions) { mPermissions = permissions; }
    const String& GetPermissions() const { return mPermissions; }

private:
    int64_t mAppId = 0;
    String mPermissions;
};

class VHFacebook_Browser final : public VHFacebook
{
public:
    bool RequestAccessToken(String&, lua_State*) override { return true; }
    String GetAccessToken() override { return String(); }
};

// Makes the browser service when none exists (engine initialisation).
void CreateSocialService();
void DestroySocialService();
// The service, or null.
VHFacebook* GetSocialService();
