#pragma once

// The names the dialog data share: child-set names of the node kinds, property file names and
// keys, and the display labels of the child kinds. Symbols are hashes of their texts, so they can
// be made at static initialisation.

#include "core/text/Symbol.h"

namespace DlgKeys
{
// Child-set names of the node kinds.
inline const Symbol kChoices{"choices"};
inline const Symbol kPreChoices{"pre-choices"};
inline const Symbol kPostChoices{"post-choices"};
inline const Symbol kCases{"cases"};
inline const Symbol kElements{"elements"};
inline const Symbol kPElements{"pelements"};
inline const Symbol kCohorts{"cohorts"};

// Settings file and key that select the dialog system.
inline constexpr const char* kSystemInfoFile = "dialog_system_info.prop";
inline const Symbol kSystemVersion{"Dialog System Version"};

// Choice presentation: its property file and keys.
inline constexpr const char* kChoicePresentationFile = "module_dlg_choice_presentation.prop";
inline constexpr const char* kChoiceDisplayText = "Choice Display Text";
inline constexpr const char* kChoiceIcon = "Choice Icon";
inline const Symbol kChoicePresentationPref{"Choice Presentation Properties"};

// Production keys.
inline const Symbol kOutputIndex{"Output Index"};
inline const Symbol kRecentlyUpdated{"Recently Updated"};
inline const Symbol kIncludeInScriptOutput{"Include In Script Output"};
inline const Symbol kChoreOutOfDate{"Chore Out Of Date"};

// Display labels of the child kinds.
inline constexpr const char* kLabelCase = "Case:";
inline constexpr const char* kLabelChain = "Chain:";
inline constexpr const char* kLabelChoice = "Choice:";
inline constexpr const char* kLabelElement = "Element:";
inline constexpr const char* kLabelPreChoice = "Pre Choice:";
inline constexpr const char* kLabelPostChoice = "Post Choice:";
inline constexpr const char* kLabelNone = "";
} // namespace DlgKeys
