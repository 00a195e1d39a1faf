#include "chore/ChoreKeys.h"

namespace ChoreKeys
{
const Symbol kEnabledRule("Chore Resource- Enabled Rule");
const Symbol kClipResourceFilter("Chore Resource Property- Clip Resource Filter");
const Symbol kTargetedBlockingAgentNames("Chore Resource- Targeted Blocking Agent Names");
const Symbol kAgentNameRemap("Chore- Agent Name Remap");
const String kClipFilterAll("Chore Clip Filter All");
const Symbol kClipFilterAllSymbol("Chore Clip Filter All");

const Symbol kTime("time");
const Symbol kContribution("contribution");
const Symbol kAdditive("additive");
const Symbol kVoiceTime("voice time");
const Symbol kVoiceContribution("voice contribution");
const Symbol kAbsoluteNode("absoluteNode");
const Symbol kRelativeNode("relativeNode");
const Symbol kPathDistanceNode("pathDistanceNode");

const Symbol kVolume("Chore Volume");
const Symbol kLanguageVolume("Chore Language Volume");
const Symbol kSfxVolume("Chore Sfx Volume");
const Symbol kPitch("Chore Pitch");
const Symbol kLanguagePitch("Chore Language Pitch");
const Symbol kSfxPitch("Chore Sfx Pitch");
const Symbol kReverbWetLevel("Chore Reverb Wet Level");
const Symbol kLanguageReverbWetLevel("Chore Language Reverb Wet Level");
const Symbol kSfxReverbWetLevel("Chore Sfx Reverb Wet Level");
const Symbol kLowPassCutoff("Chore Low Pass Filter Cutoff Frequency");
const Symbol kLanguageLowPassCutoff("Chore Language Low Pass Filter Cutoff Frequency");
const Symbol kSfxLowPassCutoff("Chore Sfx Low Pass Filter Cutoff Frequency");
const Symbol kHighPassCutoff("Chore High Pass Filter Cutoff Frequency");
const Symbol kLanguageHighPassCutoff("Chore Language High Pass Filter Cutoff Frequency");
const Symbol kSfxHighPassCutoff("Chore Sfx High Pass Filter Cutoff Frequency");
} // namespace ChoreKeys
