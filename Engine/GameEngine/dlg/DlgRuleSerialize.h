#pragma once

// A game-logic rule inside dialog data: its two stream passes, each through the rule type's own
// operation (the default member pass when it has none). The visibility conditions store their rule
// this way, and so do the legacy dialog resources.

#include <cstdint>

class MetaStream;
class Rule;

// The operation's result; failure for a null stream or rule.
int32_t SerializeRule(MetaStream* stream, Rule* rule);
int32_t SerializeRuleComplete(MetaStream* stream, Rule* rule);
