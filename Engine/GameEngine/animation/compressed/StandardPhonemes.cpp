#include "animation/compressed/StandardPhonemes.h"

const Symbol& StandardPhonemeName(uint32_t index)
{
    static const Symbol kNames[kStandardPhonemeCount] = {
        Symbol("AA"), Symbol("EE"), Symbol("I"),  Symbol("O"),  Symbol("U"),       Symbol("MM"),      Symbol("FV"),
        Symbol("TH"), Symbol("LL"), Symbol("NN"), Symbol("SH"), Symbol("Default"), Symbol("Neutral"),
    };
    return kNames[index < kStandardPhonemeCount ? index : kStandardPhonemeCount - 1];
}
