// Operation 7 of the mixed resource handles, in the engine's order of the 48 mixed types. A row
// exists here for each type of this layer's lower folders; the owners that describe their handles
// beside themselves (actor mappers, blend graphs, dialog resources, input maps, language
// databases, locomotion databases, saves, skeletons, style guides and idle transitions) add
// operation 7 from their own handle-types rows with RegisterCreateAnimMixerOp. Blend modes,
// particles and overlays are not built yet.
// Requesting a handle's description describes its resource type first; the handles of the agent
// map, the animation-or-chore, the sound records, the event store, the bundle and the preload
// packages are described here for the first time.

#include "animation/AnimOrChore.h"
#include "animation/Animation.h"
#include "animation/HandleMixer.h"
#include "animation/TransitionMap.h"
#include "chore/AgentMap.h"
#include "chore/Chore.h"
#include "dlg/Dlg.h"
#include "language/LanguageResource.h"
#include "language/PhonemeTableFwd.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaOperations.h"
#include "meta/MetaTypeRegistration.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/Font.h"
#include "render/QXTexture.h"
#include "resources/HandleTypeSupport.h"
#include "resources/bundle/ResourceBundle.h"
#include "resources/eventstorage/EventStorage.h"
#include "resources/preload/PreloadPackage.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/light/LightProbeData.h"
#include "scene/logic/Rules.h"
#include "sound/AudioData.h"
#include "sound/SoundAmbience.h"
#include "sound/SoundBusSnapshot.h"
#include "sound/SoundData.h"
#include "sound/SoundEventBankDummy.h"
#include "sound/SoundEventData.h"
#include "sound/SoundEventSnapshotData.h"
#include "sound/SoundReverbDefinition.h"
#include "sound/VoiceData.h"

namespace
{
#define HANDLE_MIXER_ROW(T)                                                 \
    MetaOperationRow                                                        \
    {                                                                       \
        &GetMetaClassDescription<Handle<T>>, &CreateHandleMixerOperation<T> \
    }

const MetaOperationRow kHandleMixerRows[] = {
    HANDLE_MIXER_ROW(AgentMap),                          // 2
    HANDLE_MIXER_ROW(Animation),                         // 3
    HANDLE_MIXER_ROW(AnimOrChore),                       // 4
    HANDLE_MIXER_ROW(AudioData),                         // 5
    HANDLE_MIXER_ROW(SoundData),                         // 9
    HANDLE_MIXER_ROW(SoundEventData),                    // 10
    HANDLE_MIXER_ROW(SoundEventSnapshotData),            // 11
    HANDLE_MIXER_ROW(Chore),                             // 12
    HANDLE_MIXER_ROW(D3DMesh),                           // 13
    HANDLE_MIXER_ROW(Dlg),                               // 15
    HANDLE_MIXER_ROW(EventStorage),                      // 16
    HANDLE_MIXER_ROW(Font),                              // 17
    HANDLE_MIXER_ROW(LanguageResource),                  // 20
    HANDLE_MIXER_ROW(LightProbeData),                    // 21
    HANDLE_MIXER_ROW(PhonemeTable),                      // 25
    HANDLE_MIXER_ROW(PreloadPackage::RuntimeDataDialog), // 26
    HANDLE_MIXER_ROW(PreloadPackage::RuntimeDataScene),  // 27
    HANDLE_MIXER_ROW(PropertySet),                       // 28
    HANDLE_MIXER_ROW(ResourceBundle),                    // 29
    HANDLE_MIXER_ROW(ResourceGroupInfo),                 // 30
    HANDLE_MIXER_ROW(Rule),                              // 31
    HANDLE_MIXER_ROW(Rules),                             // 32
    HANDLE_MIXER_ROW(Scene),                             // 34
    HANDLE_MIXER_ROW(SoundAmbience::AmbienceDefinition), // 36
    HANDLE_MIXER_ROW(SoundReverbDefinition),             // 37
    HANDLE_MIXER_ROW(SoundBusSnapshot::Snapshot),        // 38
    HANDLE_MIXER_ROW(SoundBusSnapshot::SnapshotSuite),   // 39
    HANDLE_MIXER_ROW(SoundEventBankDummy),               // 40
    HANDLE_MIXER_ROW(QXTexture),                         // 45
    HANDLE_MIXER_ROW(TransitionMap),                     // 46
    HANDLE_MIXER_ROW(VoiceData),                         // 47
    HANDLE_MIXER_ROW(WalkBoxes),                         // 48
};
#undef HANDLE_MIXER_ROW

constexpr int32_t kHandleMixerTypesPosition = 1;
const MetaRegistrationRow kHandleMixerGroups[] = {
    {kHandleMixerTypesPosition, &RegisterHandleTypeMetaOps},
};
} // namespace

void RegisterHandleTypeMetaOps()
{
    static MetaOperationDescription sRecords[std::size(kHandleMixerRows)];
    RegisterOperationRows(eMetaOpId_CreateAnimMixer, sRecords, kHandleMixerRows);
}

void ContributeHandleMixerMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::GroupRegistrars, kHandleMixerGroups);
}
