#pragma once

// The line player's pieces that other units name: the attach operation of LanguageRes and the
// anonymous object record that hands a subtitle to its line's controller.

#include <cstdint>

class MetaClassDescription;
class MetaMemberDescription;
class PlaybackController;
class Subtitle;

// Meta operation 3 of LanguageRes: pUserData is the chore's attach record.
int32_t LanguageResAttachToController(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                      void* pUserData);

// The controller owns the subtitle from now on, under the name "anon" and its address; false (the
// caller keeps it) when no record can be made.
bool AddObjDataAnon(PlaybackController& controller, Subtitle* subtitle);
