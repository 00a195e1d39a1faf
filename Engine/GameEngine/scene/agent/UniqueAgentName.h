#pragma once

// The name a duplicated agent gets: "<prefix>_<name>", or, while an agent of that name exists,
// "<prefix>_<name>1", "<prefix>_<name>2", ... (the first free one).

#include "core/text/String.h"

String& MakeUniqueAgentName(String& out, const String& agentName, const String& prefix);
