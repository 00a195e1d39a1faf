#pragma once

// The social-login script functions: whether the service is enabled, its application id and
// permissions, and its access token, asked for or read. They call the social service
// (GetSocialService); while there is none, the questions answer false and the settings change
// nothing. Contributed with the platform object.

bool AddSocialScriptFunctions();
void RemoveSocialScriptFunctions();
