#pragma once

// Controls of the Windows Sockets stand-in for the platform and for tests.

namespace winsock
{

// Whether address lookups may ask the system's resolver for names (default false: only numeric
// addresses and "localhost" resolve).
void SetNetworkOnline(bool online);
bool IsNetworkOnline();
// How many WSAStartup calls have not been ended by WSACleanup.
int GetStartupCount();

} // namespace winsock
