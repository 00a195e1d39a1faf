// libFuzzer target of the acting command parser: the input picks words from keyword, number and
// name lists (keywords in mixed case where the grammar ignores case), joined by runs of blanks and
// commas into texts of up to 2,000 bytes. Each word's class is known from its list, so a small
// model of the grammar written here, walking the classes, predicts whether the command parses and
// the kind and channel it ends with; the parser must agree. No actor, agent or agent map exists,
// so no word names one. With ACTING_COMMAND_FUZZ_SEEDS=<folder> set, seeds are written there.

#include "FuzzSupport.h"
#include "chore/ActingCommand.h"
#include "chore/ChoreStartUp.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr size_t kMaxActingText = 2000;

enum ModelClass : uint8_t
{
    eLook,
    eAct,
    eStop,
    eSilentWord,
    eNatLangMod,
    ePreposition,
    eFloat,
    eIntensity,
    eFaceAccent,
    eBodyAccent,
    ePause,
    eImmediately,
    eAlias,
    eSilentKeyword,
    eCam,
    eOther,
};

struct ModelWord
{
    const char* mpText;
    ModelClass mClass;
    bool mbAnyCase;
};

const ModelWord kModelWords[] = {
    {"look", eLook, true},
    {"looking", eLook, true},
    {"LookAtHer", eLook, false},
    {"act", eAct, true},
    {"acting", eAct, true},
    {"stop", eStop, true},
    {"s", eSilentWord, true},
    {"slightly", eNatLangMod, true},
    {"very", eNatLangMod, true},
    {"at", ePreposition, true},
    {"towards", ePreposition, true},
    {"in", ePreposition, true},
    {"on", ePreposition, true},
    {"2", eFloat, false},
    {"0.5", eFloat, false},
    {"2sec", eFloat, false},
    {"0", eFloat, false},
    {".0", eFloat, false},
    {"-3", eFloat, false},
    {"1e3", eFloat, false},
    {"0.0000001", eOther, false},
    {"Intensity", eIntensity, false},
    {"Intensity_low", eIntensity, false},
    {"FaceAccent_wink", eFaceAccent, false},
    {"BodyAccent_lean", eBodyAccent, false},
    {"pause", ePause, false},
    {"immediately", eImmediately, false},
    {"alias", eAlias, false},
    {"silent", eSilentKeyword, false},
    {"cam", eCam, false},
    {"Pause", eOther, false},
    {"Silent", eOther, false},
    // A word written as a class name takes that class's transitions.
    {"intensity", eIntensity, false},
    {"Bob", eOther, false},
    {"wave", eOther, false},
    {"x", eOther, false},
};
constexpr size_t kModelWordCount = sizeof(kModelWords) / sizeof(kModelWords[0]);

enum ModelState : uint8_t
{
    eStart,
    eLookState,
    eActState,
    eStopState,
    ePauseState,
    eSilentState,
    eStopLook,
    eStopAct,
    eLookPreposition,
    eNatLangModState,
    eMood,
    eLookTarget,
    ePauseTime,
    eImmediatelyState,
    eLineLength,
    eAliasState,
    eAliasID,
    eNone,
};

struct ModelCursor
{
    ModelState mState = eStart;
    int32_t mKind = 0;
    int32_t mChannel = 3;
};

bool IsMoodClass(ModelClass c)
{
    return c == eIntensity || c == eFaceAccent || c == eBodyAccent;
}

// The target of the class from the state, or eNone.
ModelState ModelTarget(ModelState state, ModelClass c)
{
    const bool mood = IsMoodClass(c);
    switch (state)
    {
    case eStart:
        if (mood)
            return eMood;
        switch (c)
        {
        case eLook: return eLookState;
        case eAct: return eActState;
        case eStop: return eStopState;
        case eNatLangMod: return eNatLangModState;
        case ePause: return ePauseState;
        case eImmediately: return eImmediatelyState;
        case eSilentKeyword:
        case eSilentWord: return eSilentState;
        case eAlias: return eAliasState;
        default: return eNone;
        }
    case eLookState:
    case eStopLook:
        if (c == ePreposition)
            return eLookPreposition;
        if (c == eCam)
            return eLookTarget;
        return state == eLookState && c == eStop ? eStopLook : eNone;
    case eActState:
    case eStopAct: return mood ? eMood : c == eNatLangMod ? eNatLangModState : eNone;
    case eStopState:
        if (mood)
            return eMood;
        return c == eLook ? eStopLook : c == eAct ? eStopAct : c == eNatLangMod ? eNatLangModState : eNone;
    case ePauseState: return c == eFloat ? ePauseTime : eNone;
    case eSilentState: return c == eFloat ? eLineLength : eNone;
    case eLookPreposition: return c == eCam ? eLookTarget : eNone;
    case eAliasState: return c == eFloat ? eAliasID : eNone;
    default: return eNone;
    }
}

bool ModelAccepts(ModelState state)
{
    switch (state)
    {
    case eStart:
    case eActState:
    case eLookPreposition:
    case eNatLangModState:
    case eAliasState: return false;
    default: return true;
    }
}

void ModelEnter(ModelCursor& cursor, ModelState target)
{
    cursor.mState = target;
    switch (target)
    {
    case eLookState:
    case eStopLook: cursor.mChannel = 1; break;
    case eActState:
    case eStopAct:
    case eMood: cursor.mChannel = 0; break;
    case eStopState: cursor.mKind = 1; break;
    case ePauseState:
    case eImmediatelyState: cursor.mKind = 2; break;
    case eSilentState: cursor.mKind = 3; break;
    case eAliasState: cursor.mKind = 4; break;
    default: break;
    }
}

std::string MixedCase(const char* text, uint8_t pattern)
{
    std::string word(text);
    for (size_t i = 0; i < word.size(); ++i)
        if (pattern & (1u << (i % 8)))
            word[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
    return word;
}

void WriteSeeds(const char* folder)
{
    const std::vector<uint8_t> seeds[] = {
        {0, 0, 9, 0, 33, 0},        // look at Bob
        {25, 0, 13, 0},             // pause 2
        {6, 0x55, 14, 1},           // s 0.5
        {7, 0, 28, 2, 5, 0, 0, 0},  // slightly silent stop look
        {27, 0, 18, 0, 26, 0},      // alias -3 immediately
        {3, 0, 22, 1, 24, 2, 23, 0} // act Intensity_low BodyAccent_lean FaceAccent_wink
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".bin", seed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToChore);
    if (const char* folder = std::getenv("ACTING_COMMAND_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    std::string text;
    ModelCursor model;
    // Pairs of bytes: the word, then its case pattern and (low two bits) the separator run.
    while (program.More() && text.size() < kMaxActingText)
    {
        const ModelWord& word = kModelWords[program.Byte() % kModelWordCount];
        const uint8_t shape = program.Byte();
        text += word.mbAnyCase ? MixedCase(word.mpText, shape) : std::string(word.mpText);
        text += (shape & 3) == 3 ? std::string(", ") : std::string(1 + (shape & 3), ' ');
        const ModelState target = ModelTarget(model.mState, word.mClass);
        if (target != eNone)
            ModelEnter(model, target);
    }
    ActingCommand command;
    const bool parsed = ParseActingCommands(command, String(text.c_str()), String());
    if (parsed != ModelAccepts(model.mState) || command.mbParsed != parsed || command.mKind != model.mKind ||
        command.mChannel != model.mChannel)
    {
        std::fprintf(stderr, "acting command \"%s\": parsed %d kind %d channel %d, model %d %d %d\n", text.c_str(),
                     parsed, command.mKind, command.mChannel, ModelAccepts(model.mState), model.mKind, model.mChannel);
        std::abort();
    }
    return 0;
}
