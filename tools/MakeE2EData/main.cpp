// Writes the sample game folder that the engine executable boots in unattended runs, with the
// engine's own writers: the set description ("_resgame.lua"), the project and boot scripts
// ("_project.lua", "_boot.lua") through a folder location, the project properties ("project.prop")
// and the declared languages ("project_localization.prop") through the property set's save
// operation, two scenes ("e2e.scene" with the agents "Hero"
// and "ANA", "e2e_side.scene" with "Lamp") through the scene's own serialiser, the animation
// "wave.anm" and the chore "wave.chore" that plays it on Hero, through the chore's own serialiser.
//
// The shader pack "e2e.qxfxpack" (the tests' pack writer over programs assembled from the text
// shaders of tools/dxbcasm/shaders) holds "Mesh" at each quality and a program for every effect
// variant the road's frames ask for at quality 0; the engine loads it once at the effect start.
//
//   MakeE2EData FOLDER
//
// The scripts leave their trace in "out.txt" in the folder: "project" from the project script,
// then "boot" and the value of the global "loaded" from the boot script. The boot script opens
// "e2e.scene", then adds "e2e_side.scene", and records the scene hooks, the open script and what
// Hero's runtime set reads in "e2e.txt"; once the side scene is in, a script thread plays
// "wave.chore" and waits for it, then records the frames it took, the value it left on Hero, a
// frame later whether the chore's controller is still found, and then the frames that waiting on
// "wave.anm" played directly takes. It quits the engine then when the global
// E2EQuitWhenDone is set.
//
// The dialog step: "dialog_system_info.prop" selects the newer dialog system and "e2e.dlog" is the
// sample dialog (Tests/support/E2EDialog.h) written by the dialog's own serialiser; the boot
// script's E2EDialogStep loads it and records the text of its line in "e2e.txt". "e2e_linear.dlog"
// is a dialog that plays without choices: Start, Script "gX = 1", Wait (0.5 s), Exit; the boot
// script's E2ELinearDialogStep runs it from a script thread, waits for it and records the node
// callbacks, the frames the wait took and the execution counts in "e2e.txt", then quits.
//
// The legacy dialog: "e2e_legacy.dlg" (Tests/support/E2ELegacyDialog.h), written by the legacy
// dialog resource's own serialiser: dialog "Intro" (START: enter item E1, choices C1 and C2, C2
// ending the dialog) and the unspoken solo item "Greeting". Its four lines are those of the older
// language database "english.langdb"; "e2e_legacy_dialog_system_info.prop" selects the legacy
// dialog system ("Dialog System Version" 1) once a case copies it over "dialog_system_info.prop".
// The boot script's E2ELegacyDialogStep sets the dialog UI's callbacks, runs "Intro" with
// DialogRunAndWait from a thread, picks the second choice when the choices are offered and records
// each callback with its frame (counted from the run) in "e2e.txt", then quits.
//
// The walk step: "e2e.wbox" is a 6 x 6 floor of unit quads with a 2 x 2 hole in the middle, written
// by the walk boxes' own serialiser; "e2e.scene"'s own agent (named as the scene, its class set
// "module_scene.prop") names it in the scene's key "Walk Boxes". The boot script's E2EWalkStep walks Hero
// across the hole with PathAgentToAndWait from a script thread and records in "e2e.txt" whether
// the path reaches its goal, how far Hero ends from it, whether every point of the path at 0.25
// steps lies on the walk boxes and how long the path is against the straight line; then the camera
// agent E2ENavCam ("e2e_nav_camera.prop": the camera and navigation camera modules, orbiting Hero
// in mode 3) becomes current and the step records that it moved and settled within 60 frames, then
// quits.
//
// The line step: "intro_line.chore" plays the dialog's line 2101249 on ANA (the dialog's exchange
// EA names it), whose voice is "2101249.wav" (half a second of 440 Hz); the boot script's E2ELineStep loads the dialog,
// sets the four subtitle callbacks, plays the chore and records what the callbacks see in "e2e.txt", then quits.
// "e2e.scene" holds the text agents the line shows on: "Subtitles" (a markup text, "module_text2.prop")
// and "Caption" (a legacy text, "module_text.prop"); the create callback gives the one the global
// E2ESubtitleAgent names ("Subtitles" unless a case names another or none) the line's text and binds
// it to the subtitle, the destroy callback empties its text.
//
// The input step: Hero is selectable (a box of 1 around its origin, "module_selectable.prop") and
// "e2e.scene" holds the camera agent E2ECam ("module_camera.prop"); "e2e.imap" is an input mapper
// written by the mapper's own serialiser (Return pressed calls OnReturn, the abstract confirm
// pressed calls OnClick_<AGENT>). The boot script's E2EInputStep activates the camera 10 units
// from Hero and the mapper; the handlers record their event tables (and, for the click, the agent
// under the cursor and the point on Hero's box) in "out.txt", and OnReturn quits.
//
// The scene's sound: "e2e.scene" holds an ambience (E2EAmbience, "e2e_ambience.wav", 220 Hz), music
// (E2EMusic, "e2e_music.wav", 660 Hz, looping) and a 3D sound (E2EHum, "e2e_hum.wav", 880 Hz,
// looping), each through its module's file as the class set, and "e2e_music.scene" a music agent
// asking for the same music. The boot script's E2ESoundStep waits for the chore step, records the
// engine time, opens "e2e_music.scene" in place of the open scenes, records its opening and quits a
// second and a half later.
//
// The movie and the viewport: "e2e.scene" holds the HLS movie agent E2EMovie ("module_hls.prop", a
// quad of 1 x 0.5 at (1, -1.5, 0), which the pack's movie program draws green) and the viewport agent
// E2EViewport ("module_viewport.prop", E2ECam's view at (0.75, 0.7) of the screen).
//
// The save step: E2ESaveStep moves Hero and ANA, records a game-logic key, saves into "e2e.bundle"
// and loads it; the loaded game records where they stand, the key and the bundle's entries, and
// quits. The whole road: E2ERoadStep runs the chore, the dialog with its choice and line, and the
// save step one after the other in one run.

#include "DefaultFont.h"
#include "SampleParticles.h"
#include "SaveOverlay.h"
#include "address/ResourceConcreteLocation.h"
#include "animation/KeyframedValueInstantiations.h"
#include "app/input/InputCodes.h"
#include "app/input/InputMapper.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreResource.h"
#include "core/CoreRuntime.h"
#include "core/jobs/CallbackQueues.h"
#include "core/math/Vector2.h"
#include "dxbcasm/DxbcText.h"
#include "fmod/FmodBankManifest.h"
#include "language/LanguageContainers.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageRes.h"
#include "mesh/MeshModule.h"
#include "mesh/MeshStartUp.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaOperations.h"
#include "meta/TextAlignmentTypes.h"
#include "movement/NavCam.h"
#include "particles/ParticleEmitterModule.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/GFXPlatform.h"
#include "render/QXGFXBuffer.h"
#include "render/QXTexture.h"
#include "render/RenderDeviceCreation.h"
#include "render/config/RenderDevice.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/frame/PostEffectPasses.h"
#include "render/materials/GFXPlatformFormat.h"
#include "render/materials/MaterialKeys.h"
#include "render/materials/QXMaterialData.h"
#include "render/states/BlendModeType.h"
#include "render/states/BlendModes.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceInfoRequest.h"
#include "resources/preload/PreloadPackage.h"
#include "scene/RuntimePropertySets.h"
#include "scene/Scene.h"
#include "scene/WalkBoxes.h"
#include "scene/agent/LocationInfo.h"
#include "scene/camera/Camera.h"
#include "scene/light/EnvironmentLight.h"
#include "scene/light/EnvironmentLightModule.h"
#include "scene/light/LightModule.h"
#include "scene/render/RenderModuleKeys.h"
#include "scene/render/RenderObject_HLSMovie.h"
#include "scene/render/RenderObject_Viewport.h"
#include "scene/render/RenderTexture.h"
#include "scene/select/Selectable.h"
#include "scene/sound/Sound3dInstance.h"
#include "scene/sound/SoundAmbienceInterface.h"
#include "scene/sound/SoundMusicInterface.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonInstance.h"
#include "sound/SoundData.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"
#include "support/AnimFixtureWriter.h"
#include "support/CompiledShaderWriter.h"
#include "support/E2EDialog.h"
#include "support/E2ELegacyDialog.h"
#include "support/LightClusteringPack.h"
#include "support/MeshComputePack.h"
#include "support/ShaderPackWriter.h"
#include "support/ShadowComputePack.h"
#include "support/WalkBoxGrid.h"
#include "support/WaveFileBytes.h"
#include "text/LegacyText.h"
#include "text/OverlayTypes.h"
#include "text/RenderObject_Text2.h"
#include "text/Text2Module.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <thread>
#include <vector>

namespace
{

constexpr const char* kSetDescription = R"lua(-- The sample game's one resource set: this folder, always enabled.
local set = CreateSetDescription("Sample")
set.logicalDestination = "<>"
set.enableMode = "constant"
set.priority = 5
RegisterSetDescription(set)
)lua";

constexpr const char* kProjectScript = R"lua(-- Runs once per engine life, before the boot script.
local out = io.open("out.txt", "w")
out:write("project\n")
out:close()
)lua";

constexpr const char* kBootScript = R"lua(-- Runs on the first frame of each engine life.
local out = io.open("out.txt", "a")
out:write("boot\n")
out:write("loaded ", tostring(loaded), "\n")
out:close()

-- The scenes: each step leaves a line in e2e.txt.
local function record(...)
  local f = io.open("e2e.txt", "a")
  f:write(table.concat({...}, " "), "\n")
  f:close()
end
function EngineOnScenePreOpen(name) record("EngineOnScenePreOpen", tostring(name)) end
function e2e() record("e2e()") end
function EngineOnSceneOpenFinished() record("EngineOnSceneOpenFinished") SceneAdd("e2e_side") end
function EngineOnSceneAddFinished()
  record("EngineOnSceneAddFinished")
  local hero = SaveLoadGetRuntimeProperties('"Hero:e2e.scene" Runtime Properties')
  record("e2e value", tostring(PropertyGet(hero, "e2e value")))
  record("AgentFind", AgentGetName(AgentFind("Hero")), AgentGetName(AgentFind("ANA")))
  record("AgentGetProperty", tostring(AgentGetProperty("Hero", "e2e value") == 0))
  -- A loaded game finds Hero where the save left him.
  if not loaded then AgentSetPos("Hero", {x = 1, y = 0, z = 0}) end
  local pos = AgentGetPos("Hero")
  record("AgentGetPos", tostring(pos.x), tostring(pos.y), tostring(pos.z))
  record("LangGetCurLanguage", LangGetCurLanguage())
  ThreadStart(function()
    local before = GetFrameNumber()
    ChorePlayAndWait("wave.chore")
    record("wave.chore frames", tostring(GetFrameNumber() - before))
    record("wave.chore e2e value", tostring(AgentGetProperty("Hero", "e2e value")))
    WaitForNextFrame()
    record("wave.chore controller", tostring(ControllerFind("wave.chore")))
    before = GetFrameNumber()
    PlayAnimationAndWait("Hero", "wave.anm")
    record("wave.anm frames", tostring(GetFrameNumber() - before))
    gChoreStepDone = true
    if E2EQuitWhenDone then EngineQuit() end
  end)
  if E2EAfterScenes then E2EAfterScenes() end
end
SceneOpen("e2e.scene")

-- The linear dialog (E2ELinearDialogStep() appended by the dialog run cases): played from a
-- thread; the node callbacks and the run's end are recorded, then the engine quits.
function E2ELinearBegun(id) gLinearBegun = id end
function E2ELinearNodeBegin(dlg, node, instance, count)
  record("node begin", dlg, node, tostring(instance), tostring(count))
  if gWaitNode == nil and gNodesBegun == 2 then gWaitNode = node gWaitBegan = GetFrameNumber() end
  gNodesBegun = (gNodesBegun or 0) + 1
end
function E2ELinearNodeEnd(dlg, node, instance, count) record("node end", dlg, node, tostring(instance), tostring(count)) end
-- Opening a scene stops every dialog, so the run starts once the scenes are in.
function E2ELinearDialogStep() E2EAfterScenes = E2ELinearDialogRun end
function E2ELinearDialogRun()
  DlgAddCallbackDialogBegin("E2ELinearBegun")
  DlgSetCallbackNodeBegin("E2ELinearNodeBegin", "all")
  DlgSetCallbackNodeEnd("E2ELinearNodeEnd", "all")
  ThreadStart(function()
    local id = DlgRun("e2e_linear", "start")
    record("DlgRun", tostring(id), "DialogBegin first", tostring(gLinearBegun == id))
    DlgWait(id)
    record("DlgWait over", "running", tostring(DlgIsRunning(id)), "gX", tostring(gX),
      "wait frames", tostring(GetFrameNumber() - gWaitBegan))
    WaitForNextFrame()
    record("a frame later", "running", tostring(DlgIsRunning(id)))
    local counts = PropertyGet(SaveLoadGetRuntimeProperties("all_dlg_state.prop"), "id_execution_count_map")
    local listed = {}
    for i = 0, ContainerGetNumElements(counts) - 1 do listed[#listed + 1] = tostring(ContainerGetElement(counts, i)) end
    record("execution counts", table.concat(listed, " "))
    EngineQuit()
  end)
end

-- The line step (E2ELineStep() appended by the line case): with the dialog's lines loaded, ANA
-- speaks "intro_line.chore" from a thread; the four subtitle callbacks record what they see, the
-- engine quits a frame after the chore. The line shows on the text agent E2ESubtitleAgent names
-- (a case may name "Caption" or none): created, it takes the line's text and is bound to the
-- subtitle, which reveals the text as the line plays; destroyed, its text is emptied.
E2ESubtitleAgent = "Subtitles"
function E2ELineBegin(id) record("subtitle begin") end
function E2ELineEnd(id) record("subtitle end") end
function E2ELineDestroy(id)
  record("subtitle destroy", tostring(id == gLineSubtitle))
  if gLineAgent then AgentSetProperty(gLineAgent, "Text String", "") gLineAgent = nil end
end
function E2ELineCreate(id)
  gLineSubtitle = id
  record("subtitle create", SubtitleGetText(id), SubtitleGetPrefix(id), SubtitleGetTextComments(id),
    SubtitleGetLangResID(id), tostring(SubtitleGetDlgInstanceID(id)), tostring(SubtitleGetLength(id)))
  if E2ESubtitleAgent and AgentFind(E2ESubtitleAgent) then
    gLineAgent = E2ESubtitleAgent
    AgentSetProperty(gLineAgent, "Text String", SubtitleGetText(id))
    SubtitleBindDisplayAgent(id, gLineAgent)
  end
end
function E2ELineStep() E2EAfterScenes = E2ELineRun end
function E2ELineRun()
  Load("e2e.dlog")
  SubtitleSetBeginSequenceCallback("E2ELineBegin")
  SubtitleSetCreateCallback("E2ELineCreate")
  SubtitleSetDestroyCallback("E2ELineDestroy")
  SubtitleSetEndSequenceCallback("E2ELineEnd")
  ThreadStart(function()
    ChorePlayAndWait("intro_line.chore")
    WaitForNextFrame()
    record("line over")
    EngineQuit()
  end)
end

-- The dialog with a choice (E2EChoiceDialogStep() appended by the choice cases): "e2e.dlog" plays
-- from a thread once the scenes are in; the begin, end, choice and node callbacks record the frame
-- (counted from DlgRun) with what they see, OnChoices selects the last offered choice, and a frame
-- after the run the branch's result, the highest "e2e value" of Hero while A's chore node ran and
-- the run's state are recorded, then the engine quits.
function E2EChoiceFrame() return tostring(GetFrameNumber() - gChoiceStart) end
function E2EChoiceBegun(id) gChoiceBegun = id end
function E2EChoiceEnded(id) record("choice run", E2EChoiceFrame(), "DialogEnd", tostring(id == gChoiceID)) end
function E2EChoiceNodeBegin(dlg, node, instance, count)
  record("choice run", E2EChoiceFrame(), "node begin", node, tostring(count))
  gChoiceNodes = (gChoiceNodes or 0) + 1
end
function E2EChoiceTaken(dlg, node, instance, count)
  record("choice run", E2EChoiceFrame(), "choice taken", node, tostring(instance), tostring(count))
end
function OnChoices(id)
  local offered = DlgGetChoices(id)
  record("choice run", E2EChoiceFrame(), "ChoicesAvailable", tostring(id == gChoiceID), "offered", tostring(#offered))
  DlgSelectChoice(id, offered[#offered]["Choice ID"])
end
function E2EChoicesChanged(id) record("choice run", E2EChoiceFrame(), "ChoicesChanged", tostring(id == gChoiceID)) end
function E2EChoiceSubtitle(id)
  record("choice run", "subtitle", SubtitleGetText(id), "dialog", tostring(SubtitleGetDlgInstanceID(id) == gChoiceID))
end
function E2EChoiceDialogStep() E2EAfterScenes = E2EChoiceDialogRun end
-- Quits when the run is over and recorded, unless given what to do then.
function E2EChoiceDialogRun(after)
  Load("e2e.dlog")
  DlgAddCallbackDialogBegin("E2EChoiceBegun")
  DlgAddCallbackDialogEnd("E2EChoiceEnded")
  DlgAddCallbackChoicesAvailable("OnChoices")
  DlgAddCallbackChoicesChanged("E2EChoicesChanged")
  DlgSetCallbackNodeBegin("E2EChoiceNodeBegin", "all")
  DlgSetCallbackNodeBegin("E2EChoiceTaken", "choices child")
  SubtitleSetCreateCallback("E2EChoiceSubtitle")
  -- Hero's "e2e value" at its highest while the fifth node (A's chore node CH) runs.
  ThreadStart(function()
    while gChoiceID == nil or DlgIsRunning(gChoiceID) do
      if gChoiceNodes == 5 then gChoreValue = math.max(gChoreValue or 0, AgentGetProperty("Hero", "e2e value")) end
      WaitForNextFrame()
    end
  end)
  ThreadStart(function()
    gChoiceStart = GetFrameNumber()
    gChoiceID = DlgRun("e2e", "S")
    record("choice run", "DlgRun", tostring(gChoiceID), "DialogBegin first", tostring(gChoiceBegun == gChoiceID))
    DlgWait(gChoiceID)
    WaitForNextFrame()
    record("choice run", "after", "running", tostring(DlgIsRunning(gChoiceID)), "gResult", tostring(gResult),
      "e2e value", tostring(gChoreValue))
    local state = SaveLoadGetRuntimeProperties("all_dlg_state.prop")
    local counts = PropertyGet(state, "id_execution_count_map")
    record("choice run", "counted nodes", tostring(ContainerGetNumElements(counts)))
    if after then after() else EngineQuit() end
  end)
end

-- The hide step (E2EHideStep() appended by the agent hide case): once the scenes are in, Hero is
-- hidden and out.txt records what AgentIsHidden answers, then the engine quits.
function E2EHideStep() E2EAfterScenes = E2EHideRun end
function E2EHideRun()
  AgentHide("Hero", true)
  local out = io.open("out.txt", "a")
  out:write("AgentIsHidden ", tostring(AgentIsHidden("Hero")), "\n")
  out:close()
  EngineQuit()
end

-- The walk step (E2EWalkStep() appended by the walking case): Hero walks across the hole of the
-- scene's walk boxes from a thread; the path's facts are recorded, then the engine quits.
function E2EWalkStep() E2EAfterScenes = E2EWalkRun end
function E2EWalkRun()
  ThreadStart(function()
    AgentSetPos("Hero", {x = 1, y = 0, z = 3})
    local goal = {x = 5, y = 0, z = 3}
    local before = GetFrameNumber()
    PathAgentToAndWait("Hero", goal)
    record("walk frames", tostring(GetFrameNumber() - before))
    record("walk reaches", tostring(PathAgentDoesPathReachDestination("Hero")))
    local pos = AgentGetPos("Hero")
    local dx, dz = pos.x - goal.x, pos.z - goal.z
    record("walk ends near goal", tostring(math.sqrt(dx * dx + dz * dz) < 0.01))
    local boxes = PathAgentGetWalkBoxes("Hero")
    local valid, length, last, d = true, 0, PathAgentSamplePath("Hero", 0), 0
    while d < 100 do
      d = d + 0.25
      local p = PathAgentSamplePath("Hero", d)
      valid = valid and WalkBoxesValidatePosition(boxes, p)
      local sx, sz = p.x - last.x, p.z - last.z
      length = length + math.sqrt(sx * sx + sz * sz)
      last = p
      if math.abs(p.x - goal.x) < 0.001 and math.abs(p.z - goal.z) < 0.001 then break end
    end
    record("walk samples valid", tostring(valid))
    record("walk longer than straight", tostring(length > 4.01))
    -- The navigation camera orbits Hero where the walk left it, turning toward it without a snap.
    CameraActivate("E2ENavCam")
    WaitForNextFrame()
    local moved = not CameraGetSettled("E2ENavCam")
    local frames = 1
    while not CameraGetSettled("E2ENavCam") and frames < 60 do
      WaitForNextFrame()
      frames = frames + 1
    end
    record("navcam moved", tostring(moved))
    record("navcam settles within 60 frames", tostring(CameraGetSettled("E2ENavCam")))
    EngineQuit()
  end)
end

-- The input step (E2EInputStep() appended by the input mapper case): once the scenes are in, the
-- camera looks at Hero from 10 units away (down +z) and "e2e.imap" is active; a click on Hero and
-- Return record their event tables in out.txt (the click also the agent under the cursor and where
-- the line of sight meets Hero's box), and Return quits. The software cursor is shown with its image.
local function recordEvent(name, e)
  local out = io.open("out.txt", "a")
  out:write(name, " code ", tostring(e.code), " type ", tostring(e.type), " controller ", tostring(e.controller),
    " agentName ", tostring(e.agentName), " agent ", e.agent and AgentGetName(e.agent) or "nil",
    " x ", string.format("%.2f", e.x), " y ", string.format("%.2f", e.y), "\n")
  out:close()
end
function OnClick_Hero(e)
  recordEvent("OnClick_Hero", e)
  local agent = CursorGetAgent()
  local point = CursorGetPointOnAgent("Hero")
  local out = io.open("out.txt", "a")
  out:write("CursorGetAgent ", agent and AgentGetName(agent) or "nil", "\n")
  out:write("CursorGetPointOnAgent ", string.format("%.2f %.2f %.2f", point.x, point.y, point.z), "\n")
  out:close()
end
function OnReturn(e)
  recordEvent("OnReturn", e)
  EngineQuit()
end
function E2EInputStep() E2EAfterScenes = E2EInputRun end
function E2EInputRun()
  AgentSetPos("E2ECam", {x = 1, y = 0, z = -10})
  CameraActivate("E2ECam")
  InputMapperActivate("e2e.imap")
  record("input ready", tostring(InputMapperIsActive("e2e.imap")))
  -- The software cursor shows "e2e_cursor.d3dtx" (written by MakeE2EData with the texture's writer).
  CursorSetTexture("e2e_cursor.d3dtx")
  CursorHide(false)
  record("cursor texture", tostring(CursorGetTexture() ~= nil))
end

-- The save step (E2ESaveStep() appended by the save case): Hero and ANA move on and the game logic
-- remembers it, the game is saved and loaded from the save. The restarted boot script ("loaded"
-- true) finds them where the save left them, the key and the save's entries, and quits.
function E2ESaveStep() E2EAfterScenes = E2ESaveRun end
-- The save indicator (E2ESaveOverlayStep() appended by the save overlay case): "e2e_save.overlay"
-- (written by MakeE2EData with the overlay's writer) is named in "Save Overlay" at the boot, and is
-- up while a save is written. The save shows the overlay the preference's bound value names, which
-- follows the key at the next change propagation: a key set in the save's own script slice would
-- come a frame late.
function E2ESaveOverlayStep()
  if not PropertyExists(GetPreferences(), "Save Overlay") then
    PropertyCreate(GetPreferences(), "Save Overlay", "Handle<QXOverlayData>")
  end
  PropertySet(GetPreferences(), "Save Overlay", "e2e_save.overlay")
end
-- What the save may hold besides its record: the game logic, the dialogs' state, the modules' default
-- sets, the legacy dialog items' default set, and the agents' runtime sets.
E2ESaveEntries = {"default.save", "runtime_game_logic.prop", "all_dlg_state.prop", "module_selectable.prop",
  "module_camera.prop", "module_nav_cam.prop", "Default_Dialog_Item.prop"}
for _, agent in ipairs({"Hero:e2e.scene", "ANA:e2e.scene", "E2ECam:e2e.scene", "E2ENavCam:e2e.scene",
  "Subtitles:e2e.scene"}) do
  E2ESaveEntries[#E2ESaveEntries + 1] = '"' .. agent .. '" Runtime Properties'
end
local function recordPos(label, agent)
  local pos = AgentGetPos(agent)
  record(label, agent, tostring(pos.x), tostring(pos.y), tostring(pos.z))
end
function E2ESaveRun()
  if loaded then
    recordPos("loaded", "Hero")
    recordPos("loaded", "ANA")
    record("loaded e2e saved", tostring(PropertyGet(GameLogicGet(), "e2e saved")))
    record("loaded bundle", tostring(#BundleGetResources("e2e.bundle")),
      tostring(BundleGetResource("e2e.bundle", "default.save") ~= nil),
      tostring(BundleGetResource("e2e.bundle", "runtime_game_logic.prop") ~= nil))
    -- The entries it holds of those it may hold, each set with whether it has keys.
    for _, name in ipairs(E2ESaveEntries) do
      local entry = BundleGetResource("e2e.bundle", name)
      if entry ~= nil then
        record("loaded entry", name, name:match("%.save$") and "record" or "keys " .. tostring(PropertyNumKeys(entry) > 0))
      end
    end
    -- The loaded scene's legacy text agent takes a text through the text functions and lays it out.
    TextSet("Caption", "Saved and loaded.")
    record("loaded caption", tostring(TextGet("Caption")), tostring(TextGetNumLines("Caption")),
      tostring(TextGetNumPages("Caption")))
    EngineQuit()
    return
  end
  AgentSetPos("Hero", {x = 2, y = 0, z = 3})
  AgentSetPos("ANA", {x = 2, y = 0, z = 3})
  PropertyCreate(GameLogicGet(), "e2e saved", "bool", true)
  local name = SaveGame("e2e")
  record("SaveGame", tostring(name))
  record("IsSaving", tostring(IsSaving()))
  LoadGame(name)
end

-- The whole road (E2ERoadStep() appended by the road case and by scripts/play.sh): the steps one
-- after the other in one run. Once the scenes are in and the chore step's thread is over, the dialog
-- with its choice plays, its exchange node told by name of its kind too, its line recording the four
-- subtitle callbacks as the line step does; once
-- the run is over, the save step saves and loads. The loaded game records what the save left and
-- quits. The road shows its scene from the camera E2ECam, 10 units from Hero, on a background colour
-- of its own (a preference of the run), in both lives.
function E2ERoadStep()
  PropertyCreate(GetPreferences(), "Background Color", "Color", {r = 0.2, g = 0.3, b = 0.45, a = 1})
  E2EAfterScenes = E2ERoadRun
end
function E2ERoadSubtitle(id)
  E2ELineCreate(id)
  E2EChoiceSubtitle(id)
end
-- A node callback set by the name of a node kind: only the exchange nodes call it.
function E2ERoadExchangeBegin(dlg, node, instance, count)
  record("choice run", E2EChoiceFrame(), "Exchange node begin", node)
end
function E2ERoadRun()
  AgentSetPos("E2ECam", {x = 1, y = 0, z = -10})
  CameraActivate("E2ECam")
  -- The camera is the listener: the 3D hum sounds a unit in front of it, heard as loud as the
  -- scene's other tones.
  AgentSetPos("E2EHum", {x = 1, y = 0, z = -9})
  if loaded then
    E2ESaveRun()
    return
  end
  -- The texture: "e2e.d3dtx" loads through the texture's reader (its surfaces stay in the file until
  -- the frame's update list asks for them).
  record("texture", tostring(Load("e2e.d3dtx") ~= nil))
  -- The mesh: "e2e.d3dmesh" loads through the mesh's reader, its triangle's buffers made on the
  -- render device from the file's bytes, its material set "e2e_material.prop" loaded with it.
  record("mesh", tostring(Load("e2e.d3dmesh") ~= nil))
  -- The software cursor, as the input step shows it: its billboard lies in every frame's debug view.
  CursorSetTexture("e2e_cursor.d3dtx")
  CursorHide(false)
  ThreadStart(function()
    while not gChoreStepDone do WaitForNextFrame() end
    DlgSetCallbackNodeBegin("E2ERoadExchangeBegin", "Exchange")
    E2EChoiceDialogRun(E2ESaveRun)
    SubtitleSetBeginSequenceCallback("E2ELineBegin")
    SubtitleSetCreateCallback("E2ERoadSubtitle")
    SubtitleSetDestroyCallback("E2ELineDestroy")
    SubtitleSetEndSequenceCallback("E2ELineEnd")
  end)
end

-- The particle step (E2EParticleStep() appended by the particle cases, after any other step it
-- joins): once the scenes are in, the frame the emitter E2EEmitter starts in and its and the kill
-- plane E2EKillPlane's points on E2ECam's screen (pixels of the project's 640 x 360) and a sprite's
-- half width there go to particles.txt; 60 frames later, the emitter's live particles and its spawn counter, read twice,
-- go to e2e.txt.
function E2EParticleStep()
  local before = E2EAfterScenes
  E2EAfterScenes = function()
    if before then before() end
    E2EParticleRun()
  end
end
function E2EParticleRun()
  local out = io.open("particles.txt", "w")
  out:write("start frame ", tostring(GetFrameNumber()), "\n")
  for _, name in ipairs({"E2EEmitter", "E2EKillPlane"}) do
    if AgentExists(name) then
      local p = CameraGetScreenPosFromWorldPos("E2ECam", AgentGetPos(name))
      out:write(name, " ", string.format("%.3f,%.3f", p.x * 640, p.y * 360), "\n")
    end
  end
  -- A sprite's half width on the screen: its size ("Emitter - PP Size Max", the sheet's cells a unit)
  -- beside the emitter's point.
  if AgentExists("E2EEmitter") then
    local e = AgentGetPos("E2EEmitter")
    local size = AgentGetProperty("E2EEmitter", "Emitter - PP Size Max")
    local a = CameraGetScreenPosFromWorldPos("E2ECam", e)
    local b = CameraGetScreenPosFromWorldPos("E2ECam", {x = e.x + size, y = e.y, z = e.z})
    out:write("sprite ", string.format("%.3f", math.abs(b.x - a.x) * 640), "\n")
  end
  out:close()
  ThreadStart(function()
    for _ = 1, 60 do WaitForNextFrame() end
    if not AgentExists("E2EEmitter") then return end
    record("ParticleEmitterGetCount", tostring(ParticleEmitterGetCount("E2EEmitter")))
    for _ = 1, 2 do
      record("ParticleEmitterGetAndResetSpawnCounter", tostring(ParticleEmitterGetAndResetSpawnCounter("E2EEmitter")))
    end
  end)
end

-- The corrupt-save step (E2ECorruptSaveStep() appended by the corrupt save case): the first run
-- saves and quits; once the case has spoilt the save's record (and set E2ECorruptLoad), the second
-- run loads it. The load is refused: LoadGame answers false, nothing restarts and the running game
-- goes on, a few frames later still, and quits.
function E2ECorruptSaveStep() E2EAfterScenes = E2ECorruptSaveRun end
function E2ECorruptSaveRun()
  if loaded then
    record("restarted")
    EngineQuit()
  elseif E2ECorruptLoad then
    record("LoadGame corrupt.bundle", tostring((LoadGame("corrupt.bundle"))))
    ThreadStart(function()
      for _ = 1, 5 do WaitForNextFrame() end
      record("the game goes on")
      EngineQuit()
    end)
  else
    record("SaveGame", tostring(SaveGame("corrupt")))
    EngineQuit()
  end
end

-- The legacy dialog (E2ELegacyDialogStep() appended by the legacy dialog case, with the legacy
-- dialog system selected): once the scenes are in, the dialog UI's callbacks record each event
-- with the dialog's id and the frame counted from the run; when the choices are offered the second
-- is selected; a thread runs "Intro" with DialogRunAndWait, records that it resumed and, a frame
-- later, whether dialog 1 still runs, and quits.
function E2ELegacyFrame() return tostring(GetFrameNumber() - gLegacyStart) end
local function legacyEvent(name)
  return function(id) record("legacy", E2ELegacyFrame(), name, tostring(id)) end
end
E2ELegacyDlgBegin = legacyEvent("DlgBegin")
E2ELegacyDlgEnd = legacyEvent("DlgEnd")
E2ELegacyBranchBegin = legacyEvent("BranchBegin")
E2ELegacyBranchEnd = legacyEvent("BranchEnd")
E2ELegacyItemBegin = legacyEvent("ItemBegin")
E2ELegacyItemEnd = legacyEvent("ItemEnd")
E2ELegacyExchangeBegin = legacyEvent("ExchangeBegin")
E2ELegacyExchangeEnd = legacyEvent("ExchangeEnd")
function E2ELegacyNewChoice(id)
  legacyEvent("NewChoice")(id)
  record("legacy", E2ELegacyFrame(), "DialogGetNumChoices", tostring(DialogGetNumChoices(id)))
  DialogSelectChoice(id, 2)
  record("legacy", E2ELegacyFrame(), "DialogSelectChoice 2 returned")
end
function E2ELegacyDialogStep() E2EAfterScenes = E2ELegacyDialogRun end
function E2ELegacyDialogRun()
  LanguageSetDatabase("english.langdb")
  DialogUISetDlgBeginCallback("E2ELegacyDlgBegin")
  DialogUISetDlgEndCallback("E2ELegacyDlgEnd")
  DialogUISetBranchBeginCallback("E2ELegacyBranchBegin")
  DialogUISetBranchEndCallback("E2ELegacyBranchEnd")
  DialogUISetItemBeginCallback("E2ELegacyItemBegin")
  DialogUISetItemEndCallback("E2ELegacyItemEnd")
  DialogUISetExchangeBeginCallback("E2ELegacyExchangeBegin")
  DialogUISetExchangeEndCallback("E2ELegacyExchangeEnd")
  DialogUISetNewChoiceCallback("E2ELegacyNewChoice")
  ThreadStart(function()
    gLegacyStart = GetFrameNumber()
    DialogRunAndWait("e2e_legacy.dlg", "Intro")
    record("legacy", E2ELegacyFrame(), "resumed")
    WaitForNextFrame()
    record("legacy", E2ELegacyFrame(), "a frame later running", tostring(DialogIsRunning(1)))
    -- The items' run-time states kept in "runtime_dialog_logic.prop", each under the item kind's
    -- default set "Default_Dialog_Item.prop".
    local runtime, parented, states = "vhcache:runtime_dialog_logic.prop", 0, PropertyKeys("vhcache:runtime_dialog_logic.prop")
    for _, key in ipairs(states) do
      if PropertyHasGlobal(PropertyGet(runtime, key), "vhcache:Default_Dialog_Item.prop") then parented = parented + 1 end
    end
    record("legacy", E2ELegacyFrame(), "item states", tostring(#states), "with the default parent", tostring(parented))
    EngineQuit()
  end)
end

-- The sound step (E2ESoundStep() appended by the scene sound case): once the chore step is over,
-- the engine time is recorded and "e2e_music.scene", whose music agent asks for the music of
-- "e2e.scene", opens in place of the open scenes; its opening is recorded with the time, and the
-- engine quits a second and a half after the change.
function e2e_music() record("e2e_music()") end
function E2ESoundStep() E2EAfterScenes = E2ESoundRun end
function E2ESoundRun()
  ThreadStart(function()
    while not gChoreStepDone do WaitForNextFrame() end
    record("scene change", tostring(GetTotalTime()))
    EngineOnSceneOpenFinished = function() record("e2e_music.scene open", tostring(GetTotalTime())) end
    EngineOnSceneAddFinished = nil
    SceneOpen("e2e_music.scene")
    local change = GetTotalTime()
    while GetTotalTime() < change + 1.5 do WaitForNextFrame() end
    EngineQuit()
  end)
end

-- The dialog step (E2EDialogStep() appended by the dialog case): loading the dialog brings in its
-- embedded lines.
function E2EDialogStep()
  Load("e2e.dlog")
  record("LangGetTextFromID", LangGetTextFromID("2101249"))
end
)lua";

struct TextFile
{
    const char* name;
    const char* text;
};

const TextFile kTextFiles[] = {
    {"_resgame.lua", kSetDescription},
    {"_project.lua", kProjectScript},
    {"_boot.lua", kBootScript},
};

bool WriteText(const Ptr<ResourceConcreteLocation>& location, const TextFile& file)
{
    Ptr<DataStream> stream = location->Create(String(file.name), ResourceOpenMode::Write);
    if (!stream)
        return false;
    DataStreamOp op;
    op.mpBuffer = const_cast<char*>(file.text);
    op.mSize = static_cast<uint32_t>(std::strlen(file.text));
    return stream->Write(op) && op.mProcessed == op.mSize;
}

// The save runs as a job on the main thread; its completion comes back through the main queue.
bool SavePropertySet(const Ptr<ResourceConcreteLocation>& location, const char* name, PropertySet& project)
{
    ResourceSaveRequest request;
    request.mName = Symbol(name);
    request.mpLocation = location;
    if (!location->HasResource(request.mName) && !location->Create(String(name), ResourceOpenMode::Write))
        return false;
    if (PerformMetaOperation(&project, GetMetaClassDescription<PropertySet>(), nullptr, eMetaOpId_Save, nullptr,
                             &request) != eMetaOp_Succeed)
        return false;
    for (int i = 0; i < 5000 && project.GetPendingSaveToken().HasRecord(); ++i)
    {
        if (CallbackQueues* queues = GetCallbackQueues())
            queues->Drain(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !project.GetPendingSaveToken().HasRecord();
}

bool WriteProjectProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet project;
    project.SetKeyValue(Symbol("Game Name"), String("Sample"));
    project.SetKeyValue(Symbol("Window Size"), Vector2(640.0f, 360.0f));
    // Not declared by the project: the current language falls back to english.
    project.SetKeyValue(Symbol("Game Language"), String("german"));
    return SavePropertySet(location, "project.prop", project);
}

// The one declared language, english, with its own index: the project's "german" falls back to it.
bool WriteProjectLocalization(const Ptr<ResourceConcreteLocation>& location)
{
    Localization::Language english;
    english.mName = "english";
    english.mDisplayText = "English";
    english.mIndex = 1;
    Map<Symbol, Localization::Language> languages;
    languages[Symbol("english")] = english;
    PropertySet localization;
    localization.SetKeyValue(Symbol("Loc: Languages"), languages);
    localization.SetKeyValue(Symbol("Loc: Version"), uint32_t{3});
    return SavePropertySet(location, "project_localization.prop", localization);
}

// One described object as a meta stream file of the folder.
template <class T>
bool WriteMetaFile(const Ptr<ResourceConcreteLocation>& location, const char* name, T& object)
{
    Ptr<DataStream> stream = location->Create(String(name), ResourceOpenMode::Write);
    if (!stream)
        return false;
    MetaStream meta;
    if (!meta.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()))
        return false;
    const bool written = MetaSerializeObject(&meta, &object, GetMetaClassDescription<T>()) == eMetaOp_Succeed;
    return meta.Close() > 0 && written;
}

struct SceneAgent
{
    const char* name;
    const char* classSet; // a module file, or null for none
};

struct SceneFile
{
    const char* name;
    SceneAgent agents[10];
    const char* walkBoxes; // the scene's walk boxes, or null
};

constexpr const char* kAmbienceModule = "module_sound_ambience_interface.prop";
constexpr const char* kMusicModule = "module_sound_music_interface.prop";
constexpr const char* kSound3dModule = "module_sound_3d.prop";
constexpr const char* kEnvLightModule = "module_env_light.prop";
constexpr const char* kLightModule = "module_light.prop";
constexpr const char* kMeshModule = "module_renderable.prop";
constexpr const char* kHeroClass = "e2e_hero.prop"; // selectable, and drawn as a mesh

const SceneFile kSceneFiles[] = {
    {"e2e.scene",
     {{"e2e.scene", "module_scene.prop"},
      {"Hero", kHeroClass},
      {"ANA", kMeshModule},
      {"E2ECam", "module_camera.prop"},
      {"E2ENavCam", "e2e_nav_camera.prop"},
      {"E2EAmbience", kAmbienceModule},
      {"E2EMusic", kMusicModule},
      {"E2EHum", kSound3dModule},
      {"E2ELight", kEnvLightModule},
      {"E2ELamp", kLightModule}},
     "e2e.wbox"},
    {"e2e_side.scene", {{"e2e_side.scene", "module_scene.prop"}, {"Lamp", nullptr}}, nullptr},
    {"e2e_music.scene", {{"e2e_music.scene", "module_scene.prop"}, {"E2EMusic", kMusicModule}}, nullptr},
};

// The scene's sounds: each agent's file, its pitch, and its keys (the file's key, the play key, and
// the looping key when the module has one).
struct SceneSound
{
    const char* agent;
    const char* file;
    double hz;
    const char* fileKey;
    const char* playKey;
    const char* loopKey;
};

const SceneSound kSceneSounds[] = {
    {"E2EAmbience", "e2e_ambience.wav", 220.0, "Sound Ambience - Wav Filename (Legacy)", "Sound Ambience - Play",
     nullptr},
    {"E2EMusic", "e2e_music.wav", 660.0, "Sound Music - Wav Filename (Legacy)", "Sound Music - Play",
     "Sound Music - Event is Looping"},
    {"E2EHum", "e2e_hum.wav", 880.0, "Sound3d: Filename", "Sound3d: Play", "Sound3d: Loop"},
};

// The sound keys of the scene's sound agent of that name, when it is one.
void SetSceneSoundKeys(Scene::AgentInfo& info)
{
    for (const SceneSound& sound : kSceneSounds)
    {
        if (std::strcmp(info.mAgentName.c_str(), sound.agent) != 0)
            continue;
        info.mAgentSceneProps.SetKeyValue(
            Symbol(sound.fileKey),
            Handle<SoundData>(ResourceAddress(Symbol(sound.file), ResourceAddress::eScheme_Locator)));
        info.mAgentSceneProps.SetKeyValue(Symbol(sound.playKey), true);
        if (sound.loopKey != nullptr)
            info.mAgentSceneProps.SetKeyValue(Symbol(sound.loopKey), true);
    }
}

// The light modules' files, written by the modules themselves (their defaults reach the agents
// through them), their sets kept in the object cache for the scene to name.
bool WriteSceneLightModules(const Ptr<ResourceConcreteLocation>& location)
{
    if (!RegisterEnvironmentLightModule(location) || !RegisterLightProperties(location))
        return false;
    for (const char* module : {kEnvLightModule, kLightModule})
        if (GetOrCreateCachePropertySet(Symbol(module)).GetObject() == nullptr)
            return false;
    return true;
}

// The scene's lights: the environment light E2ELight, a red point light (the module's default type)
// of radius 20 in front of the camera, placed by its location, and the light agent E2ELamp in the
// light group "default". The keys are written by name: the modules read them when they set up.
void SetSceneLightKeys(Scene& scene)
{
    if (Scene::AgentInfo* light = scene.FindAgentInfo(Symbol("E2ELight")))
    {
        PropertySet& props = light->mAgentSceneProps;
        props.SetKeyValue(Symbol("EnvLight - Color"), Color(1.0f, 0.0f, 0.0f, 1.0f));
        props.SetKeyValue(Symbol("EnvLight - Intensity"), 1.0f);
        props.SetKeyValue(Symbol("EnvLight - Radius"), 20.0f);
        LocationInfo location;
        location.mInitialLocalTransform = Transform(Quaternion(), Vector3(0.5f, 1.0f, -2.0f));
        props.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
    }
    if (Scene::AgentInfo* lamp = scene.FindAgentInfo(Symbol("E2ELamp")))
    {
        Set<Symbol> groups;
        groups.insert(Symbol("default"));
        lamp->mAgentSceneProps.SetKeyValue(Symbol("Light Groups"), groups);
    }
}

// The mesh agents: Hero draws "e2e_hero.d3dmesh" and ANA "e2e_cube.d3dmesh" through the mesh module, whose file
// the module writes itself (its defaults reach the agents through it) and whose set stays in the
// object cache for the scene to name. Hero's class set "e2e_hero.prop" joins it to the selectable
// module. A run-time set of the cache stores no parents, so the class set is a set of its own.
bool WriteMeshAgentClasses(const Ptr<ResourceConcreteLocation>& location)
{
    if (!RegisterMeshModuleProperties(location) ||
        GetOrCreateCachePropertySet(Symbol(kMeshModule)).GetObject() == nullptr)
        return false;
    PropertySet hero;
    for (const char* module : {"module_selectable.prop", "module_skeleton.prop", kMeshModule})
        if (!hero.AddParent(GetOrCreateCachePropertySet(Symbol(module)), false, true, false, false))
            return false;
    return SavePropertySet(location, kHeroClass, hero);
}

// The shadow road's agents, made by its boot script (AgentCreate) from class sets of their own, so
// that the other road steps' frames do not change: "e2e_floor.prop", a mesh agent drawing the white
// 6 x 6 floor "e2e_floor.d3dmesh" (its top face at the node's height), and "e2e_key_light.prop", a
// white directional key light of intensity 1 that moves (so its shadows are the dynamic kind once
// they are turned on) and casts no shadow until its "EnvLight - Shadow Type" says so.
constexpr const char* kFloorClass = "e2e_floor.prop";
constexpr const char* kKeyLightClass = "e2e_key_light.prop";

bool WriteShadowRoadClasses(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet floor;
    if (!floor.AddParent(GetOrCreateCachePropertySet(Symbol(kMeshModule)), false, true, false, false))
        return false;
    floor.SetKeyValue(Symbol("D3D Mesh"), Handle<D3DMesh>::HandleFromName(Symbol("e2e_floor.d3dmesh")));
    PropertySet key;
    if (!key.AddParent(GetOrCreateCachePropertySet(Symbol(kEnvLightModule)), false, true, false, false))
        return false;
    EnumQXLightEnvType type;
    type.mVal = eLightEnvType_DirectionalKey;
    EnumQXLightEnvMobility mobility;
    mobility.mVal = eLightEnvMobility_Moveable;
    EnumQXLightEnvShadowType shadows;
    shadows.mVal = eLightEnvShadowType_None;
    key.SetKeyValue(EnvLightKeys::kType, type);
    key.SetKeyValue(EnvLightKeys::kMobility, mobility);
    key.SetKeyValue(EnvLightKeys::kShadowType, shadows);
    key.SetKeyValue(EnvLightKeys::kColor, Color(1.0f, 1.0f, 1.0f, 1.0f));
    key.SetKeyValue(EnvLightKeys::kIntensity, 1.0f);
    return SavePropertySet(location, kFloorClass, floor) && SavePropertySet(location, kKeyLightClass, key);
}

// The box each mesh agent draws, named by the module's key in its scene properties, Hero's
// skeleton and ANA's render-texture camera.
void SetSceneMeshKeys(Scene& scene)
{
    const struct
    {
        const char* agent;
        const char* mesh;
    } meshes[] = {{"Hero", "e2e_hero.d3dmesh"}, {"ANA", "e2e_cube.d3dmesh"}};
    for (const auto& mesh : meshes)
        if (Scene::AgentInfo* info = scene.FindAgentInfo(Symbol(mesh.agent)))
            info->mAgentSceneProps.SetKeyValue(Symbol("D3D Mesh"), Handle<D3DMesh>::HandleFromName(Symbol(mesh.mesh)));
    if (Scene::AgentInfo* hero = scene.FindAgentInfo(Symbol("Hero")))
        hero->mAgentSceneProps.SetKeyValue(Symbol("Skeleton File"),
                                           Handle<Skeleton>::HandleFromName(Symbol("e2e_hero.skl")));
    // ANA's material shows what the camera E2ENavCam sees: its render-texture settings (keys of the
    // material's base name on ANA's set) make the material a render texture of a quarter of the
    // render view's size, drawn into each frame's "RenderTexture View".
    if (Scene::AgentInfo* ana = scene.FindAgentInfo(Symbol("ANA")))
    {
        EnumRenderTextureResolution small;
        small.mVal = RenderTexture::kResolutionSmall;
        ana->mAgentSceneProps.SetKeyValue(Symbol("e2e_material - Render Camera"), Symbol("E2ENavCam"));
        ana->mAgentSceneProps.SetKeyValue(Symbol("e2e_material - Render Resolution"), small);
    }
}

// A box of the sample game: its corners' range, the bone that moves each part, and its colour.
struct E2EBoxPart
{
    Vector3 mMin;
    Vector3 mMax;
    uint16_t mBone;
};

// A white mesh of boxes, one level drawing all their triangles in one batch (positions and colours,
// 16-bit indices) with the road mesh's material set, written by the mesh's own writer. With bones,
// the level names them and the mesh carries CPU skinning data: each box is one run of eight
// vertices moved by its bone alone. Needs the graphics platform context.
bool WriteBoxMeshOnDevice(const Ptr<ResourceConcreteLocation>& location, const char* fileName, const char* name,
                          std::initializer_list<E2EBoxPart> parts, std::initializer_list<const char*> bones)
{
    D3DMesh mesh;
    mesh.mName = name;
    QXMeshData& data = mesh.mMeshData;
    data.mPropertyKeyBase = Symbol(name);
    const uint32_t vertexCount = static_cast<uint32_t>(parts.size()) * 8;
    const uint32_t triangleCount = static_cast<uint32_t>(parts.size()) * 12;
    data.mVertexCount = vertexCount;
    BoundingBox bounds(parts.begin()->mMin, parts.begin()->mMax);
    for (const E2EBoxPart& part : parts)
        bounds = BoundingBox(Vector3(std::fmin(bounds.mMin.x, part.mMin.x), std::fmin(bounds.mMin.y, part.mMin.y),
                                     std::fmin(bounds.mMin.z, part.mMin.z)),
                             Vector3(std::fmax(bounds.mMax.x, part.mMax.x), std::fmax(bounds.mMax.y, part.mMax.y),
                                     std::fmax(bounds.mMax.z, part.mMax.z)));
    Sphere sphere;
    sphere.mCenter = (bounds.mMin + bounds.mMax) * 0.5f;
    sphere.mRadius = (bounds.mMax - bounds.mMin).Length() * 0.5f;
    data.mBoundingBox = bounds;
    data.mBoundingSphere = sphere;
    QXMeshMaterial* material = data.mMaterials.AddDefault();
    material->mBaseMaterialName = Symbol("e2e_material");
    material->mhMaterial = Handle<PropertySet>::HandleFromName(Symbol("e2e_material.prop"));
    material->mBoundingBox = bounds;
    material->mBoundingSphere = sphere;
    QXMeshLOD* lod = data.mLODs.AddDefault();
    lod->mBoundingBox = bounds;
    lod->mBoundingSphere = sphere;
    lod->mNumBatches = 1;
    lod->mNumPrimitives = triangleCount;
    QXMeshBatch* batch = lod->mBatches[0].AddDefault();
    batch->mBoundingBox = bounds;
    batch->mBoundingSphere = sphere;
    batch->mMaterialIndex = 0;
    batch->mNumPrimitives = triangleCount;
    batch->mMaxVertIndex = vertexCount - 1;
    // The shadow set: the same triangles, which the shadow views draw (the first set never does).
    *lod->mBatches[1].AddDefault() = *batch;
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    const GFXPlatformVertexAttributeDesc descs[] = {
        {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0},
        {eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0},
    };
    QXGFXBuffer* vertices = state->AddVertexBuffer(vertexCount, descs, 2, 0, false);
    QXGFXBuffer* indices = CreateIndexBuffer(triangleCount * 3, eGFXPlatformFormat_U16, 0);
    if (vertices == nullptr || indices == nullptr || state->FindBuffer(indices) != 0 || vertices->mStride != 16 ||
        vertices->AllocateCPUData() == nullptr || indices->AllocateCPUData() == nullptr)
        return false;
    struct Vertex
    {
        float mPosition[3];
        uint8_t mColor[4];
    };
    // The skinning source of a vertex: its position and four 16-bit weights, the first one whole.
    struct SkinnedVertex
    {
        float mPosition[3];
        uint16_t mWeights[4];
    };
    static_assert(sizeof(SkinnedVertex) == 20);
    std::vector<Vertex> corners;
    std::vector<SkinnedVertex> skinned;
    std::vector<uint16_t> triangles;
    // Two triangles per face, wound counter-clockwise seen from outside; corner i of a box has x
    // from bit 0, y from bit 1, z from bit 2.
    static const uint16_t kIndices[36] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                          2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    for (const E2EBoxPart& part : parts)
    {
        const uint16_t first = static_cast<uint16_t>(corners.size());
        for (int i = 0; i < 8; ++i)
        {
            const float x = (i & 1) ? part.mMax.x : part.mMin.x;
            const float y = (i & 2) ? part.mMax.y : part.mMin.y;
            const float z = (i & 4) ? part.mMax.z : part.mMin.z;
            corners.push_back({{x, y, z}, {255, 255, 255, 255}});
            skinned.push_back({{x, y, z}, {65535, 0, 0, 0}});
        }
        for (uint16_t index : kIndices)
            triangles.push_back(static_cast<uint16_t>(first + index));
    }
    std::memcpy(vertices->GetCPUData(), corners.data(), corners.size() * sizeof(Vertex));
    std::memcpy(indices->GetCPUData(), triangles.data(), triangles.size() * sizeof(uint16_t));
    data.mVertexStates.Push(state);
    if (bones.size() > 0)
    {
        DCArray<QXMeshBonePaletteEntry>* palette = data.mBonePalettes.AddDefault();
        for (const char* bone : bones)
        {
            lod->mBones.Push(Symbol(bone));
            QXMeshBonePaletteEntry* entry = palette->AddDefault();
            entry->mBoneName = Symbol(bone);
            entry->mBoundingBox = bounds;
            entry->mBoundingSphere = sphere;
            entry->mNumVerts = 8;
        }
        batch->mBonePaletteIndex = 0;
        auto* skinning = new QXMeshCPUSkinningData;
        data.mpCPUSkinningData = Ptr<QXMeshCPUSkinningData>(skinning);
        skinning->mPositionFormat = eGFXPlatformFormat_F32x3;
        skinning->mWeightFormat = eGFXPlatformFormat_UN16x4;
        skinning->mNormalFormat = eGFXPlatformFormat_UN8x4;
        skinning->mNormalCount = 0;
        skinning->mVertexSize = sizeof(SkinnedVertex);
        for (const E2EBoxPart& part : parts)
        {
            QXMeshCPUSkinningEntry* entry = skinning->mEntries.AddDefault();
            entry->mNumVerts = 8;
            entry->mBoneCount = 1;
            entry->mBoneIndices[0] = part.mBone;
        }
        if (!skinning->mData.Assign(static_cast<uint32_t>(skinned.size() * sizeof(SkinnedVertex)), skinned.data(), 16))
            return false;
        constexpr uint32_t kSkinned = 0x1; // the mesh follows a skeleton
        data.mFlags.Set(kSkinned | eQXMeshFlag_CPUSkinning);
    }
    return WriteMetaFile(location, fileName, mesh);
}

// ANA's "e2e_cube.d3dmesh": a cube of side 0.5 centred on its node. Hero's "e2e_hero.d3dmesh": a box
// of 0.5 x 1 x 0.5 standing on its node, its lower half moved by the joint "root" and its upper half
// by "top" (the skeleton "e2e_hero.skl"). The shadow road's "e2e_floor.d3dmesh": a slab of 6 x 0.1 x 6
// whose top face lies at its node's height.
bool WriteAgentMeshesOnDevice(const Ptr<ResourceConcreteLocation>& location)
{
    return WriteBoxMeshOnDevice(location, "e2e_cube.d3dmesh", "e2e_cube",
                                {{Vector3(-0.25f, -0.25f, -0.25f), Vector3(0.25f, 0.25f, 0.25f), 0}}, {}) &&
           WriteBoxMeshOnDevice(location, "e2e_hero.d3dmesh", "e2e_hero",
                                {{Vector3(-0.25f, 0.0f, -0.25f), Vector3(0.25f, 0.5f, 0.25f), 0},
                                 {Vector3(-0.25f, 0.5f, -0.25f), Vector3(0.25f, 1.0f, 0.25f), 1}},
                                {"root", "top"}) &&
           WriteBoxMeshOnDevice(location, "e2e_floor.d3dmesh", "e2e_floor",
                                {{Vector3(-3.0f, -0.1f, -3.0f), Vector3(3.0f, 0.0f, 3.0f), 0}}, {});
}

// The movie and the viewport: the HLS movie agent E2EMovie, a quad of 1 x 0.5 at (1, -1.5, 0) below
// the camera's line of sight, and the viewport agent E2EViewport showing E2ECam's view in the
// rectangle at (0.75, 0.7) of the module's size. Their modules' files are written by the modules
// themselves, their sets kept in the object cache for the scene to name.
constexpr const char* kHLSModule = "module_hls.prop";
constexpr const char* kViewportModule = "module_viewport.prop";

bool WriteMovieAndViewportModules(const Ptr<ResourceConcreteLocation>& location)
{
    if (!RegisterHLSMovieModule(location) || !RenderObject_Viewport::CreateModuleProps(location))
        return false;
    for (const char* module : {kHLSModule, kViewportModule})
        if (GetOrCreateCachePropertySet(Symbol(module)).GetObject() == nullptr)
            return false;
    return true;
}

bool AddMovieAndViewportAgents(Scene& scene)
{
    Scene::AgentInfo* movie = scene.AddAgentInfo("E2EMovie", GetOrCreateCachePropertySet(Symbol(kHLSModule)));
    Scene::AgentInfo* viewport =
        scene.AddAgentInfo("E2EViewport", GetOrCreateCachePropertySet(Symbol(kViewportModule)));
    if (movie == nullptr || viewport == nullptr)
        return false;
    movie->mAgentSceneProps.SetKeyValue(Symbol("HLS - Width"), 1.0f);
    movie->mAgentSceneProps.SetKeyValue(Symbol("HLS - Height"), 0.5f);
    LocationInfo location;
    location.mInitialLocalTransform = Transform(Quaternion(), Vector3(1.0f, -1.5f, 0.0f));
    movie->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
    viewport->mAgentSceneProps.SetKeyValue(ViewportKeys::kCamera, Symbol("E2ECam"));
    viewport->mAgentSceneProps.SetKeyValue(ViewportKeys::kOrigin, Vector2(0.75f, 0.7f));
    return true;
}

// The subtitle agents: "Subtitles", a markup text flat on the screen after the post effects, and
// "Caption", a legacy text, both in "default.font" on a reference screen of the project's 640 x 360
// (a layout unit is a back-buffer pixel), centred on their point, white on a background of their
// own colour. Their texts stay empty until the line step's create callback fills one and binds it.
constexpr const char* kText2Module = "module_text2.prop";
constexpr const char* kLegacyTextModule = "module_text.prop";

bool WriteSubtitleTextModules(const Ptr<ResourceConcreteLocation>& location)
{
    if (!RegisterText2Module(location) || !RenderObject_Text::CreateModuleProps(location))
        return false;
    for (const char* module : {kText2Module, kLegacyTextModule})
        if (GetOrCreateCachePropertySet(Symbol(module)).GetObject() == nullptr)
            return false;
    return true;
}

bool AddSubtitleAgents(Scene& scene)
{
    Scene::AgentInfo* subtitles = scene.AddAgentInfo("Subtitles", GetOrCreateCachePropertySet(Symbol(kText2Module)));
    Scene::AgentInfo* caption = scene.AddAgentInfo("Caption", GetOrCreateCachePropertySet(Symbol(kLegacyTextModule)));
    if (subtitles == nullptr || caption == nullptr)
        return false;
    const Handle<Font> font(ResourceAddress(Symbol("default.font"), ResourceAddress::eScheme_Locator));
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    const Vector2 reference(640.0f, 360.0f);
    // Above the road's agents, in the middle of E2ECam's screen.
    LocationInfo location;
    location.mInitialLocalTransform = Transform(Quaternion(), Vector3(1.0f, 2.0f, 0.0f));
    for (Scene::AgentInfo* info : {subtitles, caption})
    {
        PropertySet& keys = info->mAgentSceneProps;
        keys.SetKeyValue(Symbol("Text Font"), font);
        keys.SetKeyValue(Symbol("Text Color"), white);
        keys.SetKeyValue(Symbol("Text Reference Screen Size"), reference);
        keys.SetKeyValue(Symbol("Text Background"), true);
        keys.SetKeyValue(Symbol("Text Alignment Horizontal"), EnumHTextAlignmentType{{}, 2});
        keys.SetKeyValue(Symbol("Text Alignment Vertical"), EnumVTextAlignmentType{{}, 2});
        keys.SetKeyValue(PropertyKeys::SceneLocationInfo, location);
    }
    PropertySet& markup = subtitles->mAgentSceneProps;
    markup.SetKeyValue(Symbol("Text Orientation"), EnumTextOrientationType{{}, 0});
    markup.SetKeyValue(Symbol("Text Width"), 4.0f);
    markup.SetKeyValue(Symbol("Text Background Color"), Color(0.0f, 0.0f, 0.5f, 1.0f));
    markup.SetKeyValue(Symbol("Text Extrude X"), 4.0f);
    markup.SetKeyValue(Symbol("Text Extrude Y"), 4.0f);
    markup.SetKeyValue(Symbol("Text Render After Post-Effects"), true);
    PropertySet& legacy = caption->mAgentSceneProps;
    legacy.SetKeyValue(Symbol("Text Background Color"), Color(0.5f, 0.0f, 0.0f, 1.0f));
    // Revealed over the line as the markup text is (the legacy default shows a line five times
    // faster), whole 0.75 s before its end.
    legacy.SetKeyValue(Symbol("Text Playback Speed"), 1.0f);
    // No drop shadow: plain white glyphs, as the markup text's.
    legacy.SetKeyValue(Symbol("Text Shadow Height"), 0.0f);
    return true;
}

// Agents whose one class set is a module's file, or none; the scene's own agent (named as the scene)
// carries the scene module, which binds the scene's keys, and names the scene's walk boxes. Hero's
// scene properties hold "e2e value" and its selection box.
bool WriteScene(const Ptr<ResourceConcreteLocation>& location, const SceneFile& file)
{
    Scene scene;
    scene.SetName(file.name);
    for (const SceneAgent& agent : file.agents)
    {
        // The module sets WriteInputModules keeps in the object cache.
        const Handle<PropertySet> classSet =
            agent.classSet != nullptr ? GetOrCreateCachePropertySet(Symbol(agent.classSet)) : Handle<PropertySet>();
        if (agent.name != nullptr && !scene.AddAgentInfo(agent.name, classSet))
            return false;
    }
    if (Scene::AgentInfo* hero = scene.FindAgentInfo(Symbol("Hero")))
    {
        hero->mAgentSceneProps.SetKeyValue(Symbol("e2e value"), 0.0f);
        hero->mAgentSceneProps.SetKeyValue(Symbol("Extents Min"), Vector3(-1.0f, -1.0f, -1.0f));
        hero->mAgentSceneProps.SetKeyValue(Symbol("Extents Max"), Vector3(1.0f, 1.0f, 1.0f));
    }
    for (const SceneAgent& agent : file.agents)
        if (agent.name != nullptr)
            if (Scene::AgentInfo* info = scene.FindAgentInfo(Symbol(agent.name)))
                SetSceneSoundKeys(*info);
    SetSceneLightKeys(scene);
    SetSceneMeshKeys(scene);
    if (std::strcmp(file.name, "e2e.scene") == 0 &&
        (!AddMovieAndViewportAgents(scene) || !AddSubtitleAgents(scene) || !AddSampleParticleAgents(scene)))
        return false;
    Scene::AgentInfo* own = scene.FindAgentInfo(Symbol(file.name));
    if (own != nullptr && file.walkBoxes != nullptr)
        own->mAgentSceneProps.SetKeyValue(
            Symbol("Walk Boxes"),
            Handle<WalkBoxes>(ResourceAddress(Symbol(file.walkBoxes), ResourceAddress::eScheme_Locator)));
    return WriteMetaFile(location, file.name, scene);
}

// "e2e.wbox": 6 x 6 unit quads at y = 0 without the 2 x 2 cells at x, z from 2 to 4.
bool WriteWalkStep(const Ptr<ResourceConcreteLocation>& location)
{
    WalkBoxes floor = MakeWalkBoxGrid(6, {{2, 2}, {3, 2}, {2, 3}, {3, 3}});
    floor.mName = "e2e.wbox";
    return WriteMetaFile(location, "e2e.wbox", floor);
}

// "wave.anm": "e2e value" rises from 0 at 0 s to 1 at 0.5 s. The value is of the property kind (5),
// so an animation manager writes it into the agent's transient set.
bool WriteWaveAnimation(const Ptr<ResourceConcreteLocation>& location)
{
    KeyframedValue<float> wave;
    const float knots[2][2] = {{0.0f, 0.0f}, {0.5f, 1.0f}};
    for (const auto& knot : knots)
    {
        KeyframedValueSample<float>* key = wave.mSamples.AddDefault();
        if (!key)
            return false;
        key->mTime = knot[0];
        key->mValue = knot[1];
        key->mTangentMode = eTangentKnot;
    }
    wave.FixupSamples();
    AnimFixtureWriter writer(0.5f);
    constexpr uint32_t kPropertyKind = 5u << 24;
    writer.AddValue(wave, Symbol("e2e value"), AnimFixtureWriter::kCurrentValueFlags | kPropertyKind);
    Ptr<DataStream> stream = location->Create(String("wave.anm"), ResourceOpenMode::Write);
    if (!stream)
        return false;
    MetaStream meta;
    if (!meta.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()))
        return false;
    const bool written = writer.Write(meta);
    return meta.Close() > 0 && written;
}

// "e2e_hero.skl": Hero's two joints, "root" at the node and "top" half a unit above it, the pivot
// of the box's upper half.
bool WriteHeroSkeleton(const Ptr<ResourceConcreteLocation>& location)
{
    Skeleton skeleton;
    const struct
    {
        const char* name;
        int32_t parent;
        Vector3 position;
    } joints[] = {{"root", -1, Vector3(0.0f, 0.0f, 0.0f)}, {"top", 0, Vector3(0.0f, 0.5f, 0.0f)}};
    for (const auto& joint : joints)
    {
        Skeleton::Entry* entry = skeleton.mEntries.AddDefault();
        if (entry == nullptr)
            return false;
        entry->mJointName = Symbol(joint.name);
        entry->mParentIndex = joint.parent;
        entry->mParentName = joint.parent < 0 ? Symbol() : Symbol(joints[joint.parent].name);
        entry->mLocalPos = joint.position;
    }
    return WriteMetaFile(location, "e2e_hero.skl", skeleton);
}

// "bend.anm": in one second "top" turns a quarter about the node's z axis, from pointing up (+y)
// to pointing along +x, and holds there. A bone value (kind 3) of the skeleton's joint, homogeneous
// skeleton data (a skeleton's pose takes in no per-bone value without that flag), so its
// translation is measured in lengths of the bone: "top" stays one length (half a unit) above "root".
bool WriteBendAnimation(const Ptr<ResourceConcreteLocation>& location)
{
    KeyframedValue<Transform> bend;
    const float half = 0.70710678f; // sin and cos of an eighth turn
    const Vector3 oneBoneUp(0.0f, 1.0f, 0.0f);
    const Transform knots[2] = {Transform(Quaternion(), oneBoneUp),
                                Transform(Quaternion(0.0f, 0.0f, -half, half), oneBoneUp)};
    for (int i = 0; i < 2; ++i)
    {
        KeyframedValueSample<Transform>* key = bend.mSamples.AddDefault();
        if (!key)
            return false;
        key->mTime = static_cast<float>(i);
        key->mValue = knots[i];
        key->mTangentMode = eTangentKnot;
    }
    bend.FixupSamples();
    AnimFixtureWriter writer(1.0f);
    constexpr uint32_t kBoneKind = static_cast<uint32_t>(SkeletonInstance::kBoneValueKind) << 24;
    constexpr uint32_t kHomogeneous = 0x200;
    writer.AddValue(bend, Symbol("top"), AnimFixtureWriter::kCurrentValueFlags | kBoneKind | kHomogeneous);
    Ptr<DataStream> stream = location->Create(String("bend.anm"), ResourceOpenMode::Write);
    if (!stream)
        return false;
    MetaStream meta;
    if (!meta.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()))
        return false;
    const bool written = writer.Write(meta);
    return meta.Close() > 0 && written;
}

// A chore of one resource on one agent, played whole in one block from 0, through the chore's own
// serialiser. The resource has no control curves, so its time is the chore's.
bool WriteOneResourceChore(const Ptr<ResourceConcreteLocation>& location, const char* name, const char* agentName,
                           const char* resourceName, MetaClassDescription* resourceType, float length,
                           uint32_t resourceFlags)
{
    Chore chore;
    chore.mName = name;
    const int32_t agent = chore.AddAgent(String(agentName));
    const int32_t index = chore.AddResource(Symbol(resourceName), resourceType, 0, HandleBase());
    ChoreResource* resource = chore.GetResource(index);
    if (agent < 0 || resource == nullptr)
        return false;
    chore.GetAgent(agent)->AddResource(index);
    resource->mResLength = length;
    resource->mFlags.mFlags |= resourceFlags;
    resource->mControlAnimation.ReleaseValues();
    ChoreResource::Block block;
    block.mStartTime = 0.0f;
    block.mEndTime = length;
    if (!resource->mBlocks.Push(block))
        return false;
    chore.mLength = length;
    Ptr<DataStream> stream = location->Create(String(name), ResourceOpenMode::Write);
    if (!stream)
        return false;
    MetaStream meta;
    if (!meta.Attach(stream, eMetaStreamMode_Write, MetaStreamParams()))
        return false;
    const bool written = MetaSerializeObject(&meta, &chore, GetMetaClassDescription<Chore>()) == eMetaOp_Succeed;
    return meta.Close() > 0 && written;
}

// "wave.chore": half a second of "wave.anm" on Hero.
bool WriteWaveChore(const Ptr<ResourceConcreteLocation>& location)
{
    return WriteOneResourceChore(location, "wave.chore", "Hero", "wave.anm", GetMetaClassDescription<Animation>(), 0.5f,
                                 0);
}

// The Studio master banks, in the FMOD stand-in's manifest format: the sound system runs in event
// mode on them (a music event, a pause snapshot and the usual buses).
bool WriteMasterBanks(const Ptr<ResourceConcreteLocation>& location)
{
    auto guid = [](uint32_t n) {
        FMOD_GUID g;
        g.Data1 = 0x5A3D0000u + n;
        g.Data2 = 0xE2E0;
        g.Data4[7] = static_cast<uint8_t>(n);
        return g;
    };
    fmodstandin::BankManifest master;
    master.entries.push_back({false, guid(1), 3000, "event:/Music/Theme"});
    master.entries.push_back({false, guid(2), 0, "snapshot:/Pause"});
    const char* buses[] = {"bus:/", "bus:/Music", "bus:/SFX", "bus:/Voice", "bus:/Ambience"};
    uint32_t n = 10;
    for (const char* bus : buses)
        master.entries.push_back({true, guid(n++), 0, bus});
    const std::string masterText = fmodstandin::WriteBankManifest(master);
    const std::string stringsText = fmodstandin::WriteBankManifest(fmodstandin::BankManifest());
    return WriteText(location, {"Master Bank.bank", masterText.c_str()}) &&
           WriteText(location, {"Master Bank.strings.bank", stringsText.c_str()});
}

// --- The dialog step ------------------------------------------------------------------------------

// A dialog system switch ("Dialog System Version": 1 the legacy system, 2 the newer one).
bool WriteDialogSystemInfo(const Ptr<ResourceConcreteLocation>& location, const char* name, int32_t version)
{
    PropertySet info;
    info.SetKeyValue(Symbol("Dialog System Version"), version);
    return SavePropertySet(location, name, info);
}

// A dialog through its own serialiser.
bool WriteDialogFile(const Ptr<ResourceConcreteLocation>& location, const char* name, Dlg& dialog)
{
    return WriteMetaFile(location, name, dialog);
}

// "intro_line.chore": the dialog's line 2101249 ("intro_line_1.lang") spoken by ANA for 2.5 s; the
// resource begins and ends a subtitle sequence (flags 0x100 and 0x200).
bool WriteIntroLineChore(const Ptr<ResourceConcreteLocation>& location)
{
    constexpr uint32_t kSequenceFlags = 0x100 | 0x200;
    return WriteOneResourceChore(location, "intro_line.chore", "ANA", "intro_line_1.lang",
                                 GetMetaClassDescription<LanguageRes>(), 2.5f, kSequenceFlags);
}

// The sample's sound levels (amplitudes, 1 full scale): the scene's three tones and the voice, all
// heard at once during the line, sum to 0.85, so a 16-bit device plays them without clipping.
constexpr double kSceneSoundLevel = 0.15;
constexpr double kVoiceLevel = 0.4;

// The voice of line 2101249, the file its voice handle names ("2101249.wav"): half a second of a
// 440 Hz sine at the voice level, which ANA speaks over the first fifth of the line.
bool WriteIntroLineVoice(const Ptr<ResourceConcreteLocation>& location)
{
    constexpr int32_t kRate = 48000;
    const std::string bytes = WaveSineBytes(440.0, kRate, kRate / 2, kVoiceLevel);
    const String name = String::Format("%u.wav", E2EDialog::kLineID);
    Ptr<DataStream> stream = location->Create(name, ResourceOpenMode::Write);
    if (!stream)
        return false;
    DataStreamOp op;
    op.mpBuffer = const_cast<char*>(bytes.data());
    op.mSize = static_cast<uint32_t>(bytes.size());
    return stream->Write(op) && op.mProcessed == op.mSize;
}

// The effect variants the road's frames ask for at quality 0, as the frame code asks for them (the
// static set and the blend mode whose pass features form the dynamic set, -1 for none): the graph's
// own program ("FX_Null"), the final resolve's post effect and the software cursor's billboard in
// the debug view (a textured simple draw, alpha blended), and the movie quad (opaque). The road's executable case fails
// naming any variant its frames ask for that is missing here (the effects' trace tells each one).
// The static features text draws with: vertex colours (feature 6).
constexpr StaticFeatureSet kTextStaticSet = StaticFeatureSet(1) << 6;
struct RoadEffectVariant
{
    const char* type;
    StaticFeatureSet staticSet;
    int32_t blendMode;
};
constexpr RoadEffectVariant kRoadEffectVariants[] = {
    {"FX_Null", 0, -1},
    {"FX_FinalResolve", 0, -1},
    {"SceneSimple_Texture", 0, 1},
    {"SceneHLSMovieYUV", 0, -1},
    // Text: its background's plain shape and, with vertex colours (static feature 6), its glyphs
    // of coverage pages, their shadows and glyphs of distance-field pages; alpha blended.
    {"SceneSimple", 0, 1},
    {"SceneSimple_Texture", kTextStaticSet, 1},
    {"SceneSimple_Texture_AlphaOnly", kTextStaticSet, 1},
    {"SceneText", kTextStaticSet, 1},
    // Particles' sprites, alpha blended, and the post effect that carries the alpha pass's target on.
    {"Particle", 0, 1},
    {"FX_PostColor", 0, -1},
};

int32_t FindEffectTypeNamed(const char* name)
{
    for (int32_t type = 0; type < kEffectTypeCount; ++type)
        if (const char* typeName = GetEffectTypeName(type); typeName != nullptr && std::strcmp(typeName, name) == 0)
            return type;
    return -1;
}

// A program of tools/dxbcasm/shaders/ assembled; empty (with a line on stderr) when it does not.
std::vector<uint8_t> AssembleShaderFile(const char* name)
{
    const std::string path = std::string(E2E_DXBCASM_SHADERS) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> blob;
    std::string error;
    if (!in.good() && !in.eof())
        error = "cannot be read";
    else if (text.empty() || !dxbcasm::AssembleText(text, &blob, &error))
        blob.clear();
    if (blob.empty())
        std::fprintf(stderr, "MakeE2EData: %s: %s\n", path.c_str(), error.empty() ? "empty" : error.c_str());
    return blob;
}

// The parameter records the pack's shaders read (type, uniform block size in words, register,
// sampler register): the camera, object and simple uniform blocks, the frame's light table
// ("BufferLightEnvData_High", which the light environment's parameters bind to every mesh draw),
// the diffuse texture, and the input of a post effect.
constexpr uint16_t kCameraBlock = 0;
constexpr uint16_t kObjectBlock = 3;
constexpr uint16_t kSimpleBlock = 12;
constexpr uint16_t kCameraBlockWords = 164;
constexpr uint16_t kObjectBlockWords = 48;
constexpr uint16_t kSimpleBlockWords = 28;
constexpr uint16_t kDiffuseTexture = 43;
constexpr uint16_t kLightTable = 15;
constexpr uint16_t kLightTableWords = 3072;
constexpr uint16_t kLightEnvBlockWords = 152;

// The vertex input mask bit of a semantic (index x 8 + kind: 0 POSITION, 5 COLOR, 6 TEXCOORD).
constexpr uint64_t InputBit(uint32_t kind, uint32_t index = 0)
{
    return uint64_t(1) << (index * 8 + kind);
}

// A parameter record named by its parameter type's name, for the types whose ids the parameter
// tables give only once they are built: name, uniform block size in words, register, sampler
// register (255: none).
struct NamedRecord
{
    const char* parameter;
    uint16_t words;
    uint8_t reg;
    uint8_t sampler;
};

// One shader of the pack: its text program beside the assembler, the vertex inputs it reads and the
// parameters it binds (by id, then by name).
struct PackShader
{
    const char* file;
    bool vertex;
    uint64_t inputMask;
    std::vector<CompiledShaderWriter::Record> records;
    std::vector<NamedRecord> named = {};
};
enum PackShaderIndex : int8_t
{
    eNullVertex,
    eNullPixel,
    eFullScreenVertex,
    eCopyPixel,
    eSimpleTextureVertex,
    eSimpleTexturePixel,
    eMeshVertex,
    eLitVertexColourPixel,
    eMoviePixel,
    eShadowCasterVertex,
    eShadowCasterPixel,
    eMeshWorldVertex,
    eLitKeyShadowPixel,
    eSceneSimpleVertex,
    eSceneSimplePixel,
    eTextVertex,
    eTextTexturePixel,
    eTextAlphaOnlyPixel,
    eTextDistanceFieldPixel,
    eParticleVertex,
    eParticlePixel,
};
const PackShader kPackShaders[] = {
    {"null_vs.asm", true, 0, {}},
    {"null_ps.asm", false, 0, {}},
    {"fullscreen_vs.asm", true, 0, {}},
    // The resolve's first input, the texture t0 sampled through s0.
    {"textured_ps.asm", false, 0, {{uint16_t(kPostEffectInputParameter), 0, 0, 0, 0}}},
    {"simple_texture_vs.asm",
     true,
     InputBit(0) | InputBit(6),
     {{kCameraBlock, kCameraBlockWords, 0, 255, 0},
      {kObjectBlock, kObjectBlockWords, 1, 255, 0},
      {kSimpleBlock, kSimpleBlockWords, 2, 255, 0}}},
    {"simple_texture_ps.asm", false, 0, {{kSimpleBlock, kSimpleBlockWords, 0, 255, 0}, {kDiffuseTexture, 0, 0, 0, 0}}},
    {"mesh_vs.asm",
     true,
     InputBit(0) | InputBit(5),
     {{kCameraBlock, kCameraBlockWords, 0, 255, 0}, {kObjectBlock, kObjectBlockWords, 1, 255, 0}}},
    // The vertex colour times the first light of the frame's light table plus the group's key light.
    {"lit_vertex_colour_ps.asm",
     false,
     0,
     {{kLightTable, kLightTableWords, 0, 255, 0}},
     {{"BufferLightEnv", kLightEnvBlockWords, 1, 255}}},
    // The movie quad's one colour (its vertices are the screen-space quad's: the centred quad has
    // the same layout).
    {"hls_movie_ps.asm", false, 0, {}},
    // A shadow caster's depth in a shadow view: its positions through the shadow view's camera block
    // and its object block; the pixels write nothing but depth.
    {"shadow_caster_vs.asm",
     true,
     InputBit(0),
     {{kCameraBlock, kCameraBlockWords, 0, 255, 0}, {kObjectBlock, kObjectBlockWords, 1, 255, 0}}},
    {"shadow_caster_ps.asm", false, 0, {}},
    // The mesh that receives the key light's shadow: its placement hands on its world position, and
    // the key light is times its shadow term, read from the shadow cache's EVSM moments.
    {"mesh_world_vs.asm",
     true,
     InputBit(0) | InputBit(5),
     {{kCameraBlock, kCameraBlockWords, 0, 255, 0}, {kObjectBlock, kObjectBlockWords, 1, 255, 0}}},
    {"lit_key_shadow_ps.asm",
     false,
     0,
     {{kLightTable, kLightTableWords, 0, 255, 0}},
     {{"BufferLightEnv", kLightEnvBlockWords, 1, 255}, {"Sampler_sEVSMShadow1", 0, 0, 0}}},
    // Text's background: its vertex format 1 positions placed like the quad above, drawn in the
    // simple block's colour.
    {"scene_simple_vs.asm",
     true,
     InputBit(0),
     {{kCameraBlock, kCameraBlockWords, 0, 255, 0}, {kObjectBlock, kObjectBlockWords, 1, 255, 0}}},
    {"scene_simple_ps.asm", false, 0, {{kSimpleBlock, kSimpleBlockWords, 0, 255, 0}}},
    // Text's glyphs (vertex format 11: position, page coordinates, colour), then the three ways a
    // glyph's page is drawn: coverage times the vertex colour, the shadow's alpha only, and the
    // distance field's edge through the block's text smoothness.
    {"text_vs.asm",
     true,
     InputBit(0) | InputBit(6) | InputBit(5),
     {{kCameraBlock, kCameraBlockWords, 0, 255, 0}, {kObjectBlock, kObjectBlockWords, 1, 255, 0}}},
    {"text_texture_ps.asm", false, 0, {{kSimpleBlock, kSimpleBlockWords, 0, 255, 0}, {kDiffuseTexture, 0, 0, 0, 0}}},
    {"text_alpha_only_ps.asm", false, 0, {{kSimpleBlock, kSimpleBlockWords, 0, 255, 0}, {kDiffuseTexture, 0, 0, 0, 0}}},
    {"text_distance_field_ps.asm",
     false,
     0,
     {{kSimpleBlock, kSimpleBlockWords, 0, 255, 0}, {kDiffuseTexture, 0, 0, 0, 0}}},
    // A particle bucket's sprites (centre, axes, frame, colour and corner of its vertex records)
    // placed through the bucket's world matrix and expanded in view space, each textured from its
    // frame's cell of the sheet (the grid in the simple block), then the sprite's texture times the
    // particle's colour.
    {"particle_vs.asm",
     true,
     InputBit(0) | InputBit(2) | InputBit(5) | InputBit(5, 1) | InputBit(6),
     {{kCameraBlock, kCameraBlockWords, 0, 255, 0},
      {kObjectBlock, kObjectBlockWords, 1, 255, 0},
      {kSimpleBlock, kSimpleBlockWords, 2, 255, 0}}},
    {"particle_ps.asm", false, 0, {{kDiffuseTexture, 0, 0, 0, 0}}},
};

// The pass (vertex and pixel shader of kPackShaders) of each effect the pack holds; one pair may
// serve several effects.
struct PackEffect
{
    const char* type;
    PackShaderIndex vertex;
    PackShaderIndex pixel;
    // The dynamic features (their macros, blank-separated) the variant is drawn with; null for none.
    const char* dynamicFeatures = nullptr;
    // The static features the variant is drawn with.
    StaticFeatureSet staticSet = 0;
};
constexpr PackEffect kPackEffects[] = {
    {"Mesh", eMeshVertex, eLitVertexColourPixel},
    // A draw whose light group has a key light asks for ENV_KEY_LIGHT: the key-lit program, which
    // adds the group's key light times its shadow term, whole while the group's block says the key
    // light has no shadow. (A draw receiving the shadow asks for VAR_SHADOW too, a feature the
    // running effects' version drops: the same program serves it.)
    {"Mesh", eMeshWorldVertex, eLitKeyShadowPixel, "ENV_KEY_LIGHT"},
    {"SceneShadowMap", eShadowCasterVertex, eShadowCasterPixel},
    // The casters of the key light's GPU cascades (MESH_SHADOW_CASCADE): the same depth, through the
    // cascade view's camera, which holds the cascades' fit.
    {"SceneShadowMap", eShadowCasterVertex, eShadowCasterPixel, "MESH_SHADOW_CASCADE"},
    {"FX_Null", eNullVertex, eNullPixel},
    {"FX_FinalResolve", eFullScreenVertex, eCopyPixel},
    {"SceneSimple_Texture", eSimpleTextureVertex, eSimpleTexturePixel},
    {"SceneHLSMovieYUV", eSimpleTextureVertex, eMoviePixel},
    {"SceneSimple", eSceneSimpleVertex, eSceneSimplePixel},
    {"SceneSimple_Texture", eTextVertex, eTextTexturePixel, nullptr, kTextStaticSet},
    {"SceneSimple_Texture_AlphaOnly", eTextVertex, eTextAlphaOnlyPixel, nullptr, kTextStaticSet},
    {"SceneText", eTextVertex, eTextDistanceFieldPixel, nullptr, kTextStaticSet},
    {"Particle", eParticleVertex, eParticlePixel},
    // The post effect that copies its input on: the same pass as the final resolve's.
    {"FX_PostColor", eFullScreenVertex, eCopyPixel},
};

// The pass of the effect type drawn with the dynamic features named (null: none) and the static
// features given.
const PackEffect* FindPackEffect(int32_t type, const char* dynamicFeatures = nullptr, StaticFeatureSet staticSet = 0)
{
    for (const PackEffect& effect : kPackEffects)
        if (FindEffectTypeNamed(effect.type) == type && effect.staticSet == staticSet &&
            (effect.dynamicFeatures == dynamicFeatures ||
             (effect.dynamicFeatures != nullptr && dynamicFeatures != nullptr &&
              std::strcmp(effect.dynamicFeatures, dynamicFeatures) == 0)))
            return &effect;
    return nullptr;
}

// The dynamic feature set of blank-separated feature macros; false when one names no dynamic feature.
bool DynamicFeaturesNamed(const char* macros, DynamicFeatureSet& set)
{
    set = 0;
    const std::string text(macros);
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string macro = text.substr(start, end - start);
        bool found = false;
        for (int32_t feature = kEffectStaticFeatureCount; feature < kEffectFeatureCount && !found; ++feature)
            if (const EffectFeatureDesc* desc = GetEffectFeatureDesc(feature);
                desc != nullptr && desc->mMacro != nullptr && macro == desc->mMacro)
            {
                set |= DynamicFeatureSet(1) << (feature - kEffectStaticFeatureCount);
                found = true;
            }
        if (!found)
            return false;
        start = end + 1;
    }
    return true;
}

// "e2e.qxfxpack", the sample game's shader pack, written with the tests' pack writer: "Mesh" at every
// quality and each road variant at quality 0, under the resolved features the engine looks them up
// by. Every program is assembled from the text programs of tools/dxbcasm/shaders (kPackShaders),
// each pass reading the vertex layout and the parameters its draws bind: the final resolve is a
// copy, the full-screen triangle (its positions from the vertex index, so every input layout matches
// it) sampling the resolve's first input at each pixel; screen-space drawing (the software cursors)
// places its quad through the camera and object blocks and draws its texture times its colour;
// "Mesh" places its positions likewise and draws their vertex colours times the colour of the first
// light of the frame's light table plus the group's key light (times its shadow term in the variant
// that receives the key light's shadow), and "SceneShadowMap" draws the shadow casters' depth; the
// null effect covers nothing; text draws its background in the simple block's colour and its
// glyphs, with vertex colours, as page coverage, shadow alpha or distance-field edges. Its compute programs are light
// clustering's ("CS_LightClustering" and "CS_LightDepthParameters", at every quality, support/LightClusteringPack.h):
// one group per cell writes the light grid, a 3D target, on either device; the mesh render objects' (MeshComputePack)
// and the shadow passes' (ShadowComputePack: the key light's cascades, the EVSM conversions).
bool WriteShaderPack(const Ptr<ResourceConcreteLocation>& location)
{
    BuildRenderTechniqueTables();
    ShaderPackWriter::Pack pack;
    for (const PackShader& shader : kPackShaders)
    {
        CompiledShaderWriter::Shader compiled;
        compiled.vertex = shader.vertex;
        compiled.vertexInputMask = shader.inputMask;
        compiled.records = shader.records;
        for (const NamedRecord& named : shader.named)
        {
            const int32_t type = FindEffectParameterType(named.parameter);
            if (type < 0)
            {
                std::fprintf(stderr, "MakeE2EData: no effect parameter %s\n", named.parameter);
                return false;
            }
            compiled.records.push_back({uint16_t(type), named.words, named.reg, named.sampler, 0});
        }
        compiled.bytecode = AssembleShaderFile(shader.file);
        if (compiled.bytecode.empty())
            return false;
        // The pack's parameter mask of the shader names the types its records bind: the engine binds
        // no other parameter for a draw.
        ShaderPackWriter::Shader entry;
        entry.stage = shader.vertex ? 0u : 1u;
        for (const CompiledShaderWriter::Record& record : compiled.records)
            entry.mask[record.type / 32] |= 1u << (record.type % 32);
        entry.bytes = CompiledShaderWriter::Write(compiled);
        pack.shaders.push_back(std::move(entry));
    }
    const auto addProgram = [&pack](int32_t type, const EffectFeatureKey& features, int32_t quality,
                                    const char* dynamicFeatures = nullptr, StaticFeatureSet staticSet = 0) {
        const PackEffect* effect = FindPackEffect(type, dynamicFeatures, staticSet);
        const EffectTypeDesc* desc = GetEffectTypeDesc(type);
        // Compute programs have a pass form of their own (the clustering pack's, below).
        if (effect == nullptr || desc == nullptr || desc->mCategory == kEffectCategoryCompute)
        {
            std::fprintf(stderr, "MakeE2EData: no graphics pass for effect type %d\n", type);
            return false;
        }
        ShaderPackWriter::Program program;
        program.effectType = type;
        std::memcpy(program.features, features.mWords, sizeof(program.features));
        program.quality = quality;
        ShaderPackWriter::Pass pass;
        pass.shaders[0] = effect->vertex;
        pass.shaders[1] = effect->pixel;
        program.passes.push_back(pass);
        pack.programs.push_back(program);
        return true;
    };
    // "Mesh" and the shadow casters' "SceneShadowMap" under the features of the sample's batches, and
    // the variants drawn with dynamic features. A quality whose resolution drops a variant's features
    // asks for a key another row already holds, which is not added twice.
    for (int32_t quality = 0; quality < kEffectQualityCount; ++quality)
    {
        std::vector<EffectFeatureKey> keys;
        for (const PackEffect& effect : kPackEffects)
        {
            const int32_t type = FindEffectTypeNamed(effect.type);
            const bool sampleBatches =
                std::strcmp(effect.type, "Mesh") == 0 || std::strcmp(effect.type, "SceneShadowMap") == 0;
            if (!sampleBatches)
                continue;
            DynamicFeatureSet wanted = 0;
            if (effect.dynamicFeatures != nullptr && !DynamicFeaturesNamed(effect.dynamicFeatures, wanted))
            {
                std::fprintf(stderr, "MakeE2EData: no dynamic features %s\n", effect.dynamicFeatures);
                return false;
            }
            const EffectFeatureKey key = EffectFeatureKey::FromParts(
                0, EffectFeatureKey::ResolveDynamic(type, 0, wanted, quality, kRenderRunningPlatform));
            const auto sameKey = [&key](const EffectFeatureKey& other) { return other == key; };
            if (effect.dynamicFeatures != nullptr && std::find_if(keys.begin(), keys.end(), sameKey) != keys.end())
                continue;
            if (type == FindEffectTypeNamed("Mesh"))
                keys.push_back(key);
            if (!addProgram(type, key, quality, effect.dynamicFeatures))
                return false;
        }
    }
    constexpr int32_t kRoadQuality = 0;
    for (const RoadEffectVariant& variant : kRoadEffectVariants)
    {
        const int32_t type = FindEffectTypeNamed(variant.type);
        if (type < 0)
            return false;
        uint32_t dynamicSet = 0;
        if (variant.blendMode >= 0)
            SetBlendModePassFlags(variant.blendMode, dynamicSet);
        const StaticFeatureSet staticSet = EffectFeatureKey::MaskForEffect(type, variant.staticSet, kRoadQuality);
        if (!addProgram(type,
                        EffectFeatureKey::FromParts(
                            staticSet, EffectFeatureKey::ResolveDynamic(type, staticSet, dynamicSet, kRoadQuality,
                                                                        kRenderRunningPlatform)),
                        kRoadQuality, nullptr, variant.staticSet))
            return false;
    }
    std::string computeError;
    if (!LightClusteringPack::AddTo(pack, E2E_DXBCASM_SHADERS, computeError) ||
        !MeshComputePack::AddTo(pack, E2E_DXBCASM_SHADERS, computeError) ||
        !ShadowComputePack::AddTo(pack, E2E_DXBCASM_SHADERS, computeError))
    {
        std::fprintf(stderr, "MakeE2EData: %s\n", computeError.c_str());
        return false;
    }
    const ShaderPackWriter::Bytes bytes = ShaderPackWriter::Write(pack);
    Ptr<DataStream> stream = location->Create(String("e2e.qxfxpack"), ResourceOpenMode::Write);
    if (!stream)
        return false;
    DataStreamOp op;
    op.mpBuffer = const_cast<uint8_t*>(bytes.data());
    op.mSize = static_cast<uint32_t>(bytes.size());
    return stream->Write(op) && op.mProcessed == op.mSize;
}

// "e2e.dlog", the sample dialog.
bool WriteDialog(const Ptr<ResourceConcreteLocation>& location)
{
    Dlg dialog;
    E2EDialog::Build(dialog);
    return WriteDialogFile(location, "e2e.dlog", dialog);
}

DlgObjID LinearDialogID(const char* name)
{
    return DlgObjID(Symbol(String("e2e_linear.dlog:") + name));
}

// Names the node and links it after `prev`.
template <class T>
T* AddLinearNode(Dlg& dialog, const char* name, DlgNode* prev)
{
    T* node = new (std::nothrow) T();
    node->mDlgObjID = LinearDialogID(name);
    node->mName = Symbol(name);
    if (prev != nullptr)
    {
        node->mPrev.mDlgObjID = prev->mDlgObjID;
        prev->mNext.mDlgObjID = node->mDlgObjID;
    }
    dialog.AddNode(node);
    return node;
}

// "e2e_linear.dlog": Start, Script "gX = 1", Wait on 0.5 s, Exit.
bool WriteLinearDialog(const Ptr<ResourceConcreteLocation>& location)
{
    Dlg dialog;
    dialog.mName = "e2e_linear.dlog";
    dialog.mDlgObjID = LinearDialogID("dialog");
    DlgNode* start = AddLinearNode<DlgNodeStart>(dialog, "start", nullptr);
    DlgNodeScript* script = AddLinearNode<DlgNodeScript>(dialog, "script", start);
    script->mScriptText = String("gX = 1");
    script->mbBlocking = false;
    DlgNodeWait* wait = AddLinearNode<DlgNodeWait>(dialog, "W", script);
    DlgConditionTime* time = new (std::nothrow) DlgConditionTime();
    time->mDlgObjID = LinearDialogID("W.time");
    time->mSeconds = 0.5f;
    wait->AddCondition(time);
    AddLinearNode<DlgNodeExit>(dialog, "exit", wait);
    return WriteDialogFile(location, "e2e_linear.dlog", dialog);
}

// The modules the sample's agents use, with their defaults: kept in the object cache under
// their names (a scene takes a class set as a parent only when it has the set) and saved.
// "e2e_nav_camera.prop": the class set of E2ENavCam, a camera with a navigation camera that orbits
// Hero (mode 3) and damps from its first frame (no snap when it becomes current).
bool WriteNavCameraClass(const Ptr<ResourceConcreteLocation>& location)
{
    // A set of its own, not a run-time one of the cache: a run-time set stores no parents.
    PropertySet set;
    for (const char* module : {"module_camera.prop", "module_nav_cam.prop"})
        if (!set.AddParent(GetOrCreateCachePropertySet(Symbol(module)), false, true, false, false))
            return false;
    NavCam_EnumMode orbit;
    orbit.mVal = NavCam::eOrbit;
    set.SetKeyValue(PropertyKeys::NavCamMode, orbit);
    set.SetKeyValue(PropertyKeys::NavCamTargetAgent, String("Hero"));
    set.SetKeyValue(PropertyKeys::NavCamResetOnActivate, false);
    return SavePropertySet(location, "e2e_nav_camera.prop", set);
}

bool WriteInputModules(const Ptr<ResourceConcreteLocation>& location)
{
    const struct
    {
        const char* name;
        void (*writeDefaults)(PropertySet&);
    } modules[] = {
        {"module_selectable.prop", &WriteSelectableModuleDefaults},
        {"module_camera.prop", &WriteCameraModuleDefaults},
        {"module_nav_cam.prop", &WriteNavCamModuleDefaults},
        {"module_scene.prop", nullptr},    // the scene keys a scene leaves unset keep its own defaults
        {"module_skeleton.prop", nullptr}, // Hero's: its instance of "e2e_hero.skl"
    };
    for (const auto& module : modules)
    {
        PropertySet* set = GetOrCreateCachePropertySet(Symbol(module.name)).GetObject();
        if (set == nullptr)
            return false;
        if (module.writeDefaults != nullptr)
            module.writeDefaults(*set);
        if (!SavePropertySet(location, module.name, *set))
            return false;
    }
    return WriteNavCameraClass(location);
}

// The sound modules' files, written by the modules themselves, their sets kept in the object cache
// for the scenes to name, and the scene's sounds: a second of a sine of each pitch at the scene's
// sound level (whole periods, so a loop joins without a click).
bool WriteSceneSounds(const Ptr<ResourceConcreteLocation>& location)
{
    if (!SoundAmbienceInterface::CreateModuleProperties(location) ||
        !SoundMusicInterface::CreateModuleProperties(location) || !Sound3dInstance::CreateModuleProperties(location))
        return false;
    for (const char* module : {kAmbienceModule, kMusicModule, kSound3dModule})
        if (GetOrCreateCachePropertySet(Symbol(module)).GetObject() == nullptr)
            return false;
    constexpr int32_t kRate = 48000;
    for (const SceneSound& sound : kSceneSounds)
    {
        const std::string bytes = WaveSineBytes(sound.hz, kRate, kRate, kSceneSoundLevel);
        Ptr<DataStream> stream = location->Create(String(sound.file), ResourceOpenMode::Write);
        if (!stream)
            return false;
        DataStreamOp op;
        op.mpBuffer = const_cast<char*>(bytes.data());
        op.mSize = static_cast<uint32_t>(bytes.size());
        if (!stream->Write(op) || op.mProcessed != op.mSize)
            return false;
    }
    return true;
}

bool WriteInputMapper(const Ptr<ResourceConcreteLocation>& location)
{
    InputMapper mapper;
    mapper.SetName("e2e.imap");
    mapper.AddEvent(13, eInputEvent_Begin, String("OnReturn"), -1);
    mapper.AddEvent(768, eInputEvent_Begin, String("OnClick_<AGENT>"), -1);
    return WriteMetaFile(location, "e2e.imap", mapper);
}

bool WriteInputStep(const Ptr<ResourceConcreteLocation>& location)
{
    if (!WriteInputMapper(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e.imap\n");
        return false;
    }
    return true;
}

bool WriteDialogStep(const Ptr<ResourceConcreteLocation>& location)
{
    if (!WriteDialogSystemInfo(location, "dialog_system_info.prop", 2))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write dialog_system_info.prop\n");
        return false;
    }
    if (!WriteDialog(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e.dlog\n");
        return false;
    }
    if (!WriteLinearDialog(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e_linear.dlog\n");
        return false;
    }
    if (!WriteIntroLineChore(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write intro_line.chore\n");
        return false;
    }
    if (!WriteIntroLineVoice(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the voice of line %u\n", E2EDialog::kLineID);
        return false;
    }
    return true;
}

// "e2e_legacy.dlg", the sample legacy dialog (support/E2ELegacyDialog.h).
bool WriteLegacyDialog(const Ptr<ResourceConcreteLocation>& location)
{
    DialogResource dialog;
    E2ELegacyDialog::Build(dialog);
    return WriteMetaFile(location, E2ELegacyDialog::kFileName, dialog);
}

// "english.langdb": the older language database holding the legacy dialog's lines and texts.
bool WriteLegacyLanguageDatabase(const Ptr<ResourceConcreteLocation>& location)
{
    const int32_t ids[] = {E2ELegacyDialog::kE1Line, E2ELegacyDialog::kC1Line, E2ELegacyDialog::kC2Line,
                           E2ELegacyDialog::kGreetingLine};
    static_assert(std::size(ids) == std::size(E2ELegacyDialog::kLineTexts));
    LanguageDatabase db;
    db.mName = "english.langdb";
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        LanguageResource& line = db.mLanguageResources[ids[i]];
        line.SetID(ids[i]);
        line.SetText(String(E2ELegacyDialog::kLineTexts[i]));
    }
    return WriteMetaFile(location, "english.langdb", db);
}

bool WriteLegacyDialogStep(const Ptr<ResourceConcreteLocation>& location)
{
    const char* failed = nullptr;
    if (!WriteLegacyDialog(location))
        failed = E2ELegacyDialog::kFileName;
    else if (!WriteLegacyLanguageDatabase(location))
        failed = "english.langdb";
    else if (!WriteDialogSystemInfo(location, "e2e_legacy_dialog_system_info.prop", 1))
        failed = "e2e_legacy_dialog_system_info.prop";
    if (failed != nullptr)
        std::fprintf(stderr, "MakeE2EData: cannot write %s\n", failed);
    return failed == nullptr;
}

// Rewrites the resource usage a texture file stores. The texture's writer reads each surface through
// a CPU mapping, which only a system-memory texture offers, so a texture meant for sampling is
// written as one and its stored usage changed after: the members from the mip count to the usage
// are consecutive 32-bit words, found once in the file by the texture's own values.
bool RewriteStoredTextureUsage(const Ptr<ResourceConcreteLocation>& location, const char* name,
                               const QXTexture& texture, int32_t usage)
{
    std::vector<uint8_t> bytes;
    {
        Ptr<DataStream> in = location->Open(Symbol(name), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (!in)
            return false;
        bytes.resize(static_cast<size_t>(in->GetSize()));
        DataStreamOp op;
        op.mpBuffer = bytes.data();
        op.mSize = static_cast<uint32_t>(bytes.size());
        if (!in->Read(op) || op.mProcessed != op.mSize)
            return false;
    }
    const uint32_t members[] = {texture.mNumMipLevels,
                                texture.mWidth,
                                texture.mHeight,
                                texture.mDepth,
                                texture.mArraySize,
                                static_cast<uint32_t>(texture.mSurfaceFormat),
                                static_cast<uint32_t>(texture.mTextureLayout),
                                static_cast<uint32_t>(texture.mSurfaceGamma),
                                static_cast<uint32_t>(texture.mSurfaceMultisample),
                                static_cast<uint32_t>(texture.mResourceUsage)};
    uint8_t pattern[sizeof(members)];
    for (size_t i = 0; i < std::size(members); ++i)
        for (int b = 0; b < 4; ++b)
            pattern[4 * i + b] = static_cast<uint8_t>(members[i] >> (8 * b));
    const auto found = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    if (found == bytes.end() ||
        std::search(found + 1, bytes.end(), std::begin(pattern), std::end(pattern)) != bytes.end())
        return false;
    uint8_t* stored = &*found + sizeof(pattern) - 4;
    for (int b = 0; b < 4; ++b)
        stored[b] = static_cast<uint8_t>(static_cast<uint32_t>(usage) >> (8 * b));
    Ptr<DataStream> out = location->Create(String(name), ResourceOpenMode::Write);
    if (!out)
        return false;
    DataStreamOp op;
    op.mpBuffer = bytes.data();
    op.mSize = static_cast<uint32_t>(bytes.size());
    return out->Write(op) && op.mProcessed == op.mSize;
}

// The texture of the road: "e2e.d3dtx", a 4x4 DXT1 texture with its three mips (one block each),
// filled on the render device and written from there by the texture's own writer.
bool WriteTexture(const Ptr<ResourceConcreteLocation>& location)
{
    if (!CreateRenderDevice() || !StartGFXPlatform())
        return false;
    bool written = false;
    {
        QXTexture texture;
        texture.mName = "e2e";
        texture.mSurfaceFormat = eSurface_DXT1;
        texture.mWidth = texture.mHeight = 4;
        texture.mNumMipLevels = 3;
        texture.mResourceUsage = eResourceUsage_System;
        texture.mSurfaceGamma = eSurfaceGamma_Linear;
        if (texture.CreateD3DTexture(nullptr, 0))
        {
            texture.mNumSurfacesLoaded = texture.mNumSurfacesRequested = texture.mNumSurfacesRequired = 3;
            // One BC1 block per mip: two end colours and a row of indices each.
            static const uint8_t kBlocks[3][8] = {{0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF},
                                                  {0xE0, 0x07, 0x00, 0xF8, 0x1B, 0x1B, 0x1B, 0x1B},
                                                  {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
            for (int32_t mip = 0; mip < 3; ++mip)
            {
                QXTextureLockParams request;
                request.mMipLevel = mip;
                request.mUpload = true;
                QXTextureLockedRegion region;
                if (void* data = texture.Lock(region, request))
                    std::memcpy(data, kBlocks[mip], sizeof(kBlocks[mip]));
                texture.Unlock(region);
            }
            written = WriteMetaFile(location, "e2e.d3dtx", texture);
        }
        // The software cursor's image: one 4x4 DXT1 mip of opaque white (so a cursor shows its colour).
        QXTexture cursor;
        cursor.mName = "e2e_cursor";
        cursor.mSurfaceFormat = eSurface_DXT1;
        cursor.mWidth = cursor.mHeight = 4;
        cursor.mNumMipLevels = 1;
        cursor.mResourceUsage = eResourceUsage_System;
        cursor.mSurfaceGamma = eSurfaceGamma_Linear;
        bool cursorWritten = false;
        if (cursor.CreateD3DTexture(nullptr, 0))
        {
            cursor.mNumSurfacesLoaded = cursor.mNumSurfacesRequested = cursor.mNumSurfacesRequired = 1;
            static const uint8_t kBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
            QXTextureLockParams request;
            request.mUpload = true;
            QXTextureLockedRegion region;
            if (void* data = cursor.Lock(region, request))
                std::memcpy(data, kBlock, sizeof(kBlock));
            cursor.Unlock(region);
            // Stored for sampling: the cursor's draw reads it in its pixel program, and a
            // system-memory texture has no view a program can read.
            cursorWritten = WriteMetaFile(location, "e2e_cursor.d3dtx", cursor) &&
                            RewriteStoredTextureUsage(location, "e2e_cursor.d3dtx", cursor, eResourceUsage_Static);
        }
        written = written && cursorWritten;
    }
    ReleaseRenderDevice();
    return written;
}

// "e2e.scene"'s preload package names the texture: opening the scene waits for it and asks the
// frame being built to keep it resident, so its mips stream to the device.
bool WriteScenePreloadPackage(const Ptr<ResourceConcreteLocation>& location)
{
    PreloadPackage::RuntimeDataScene package;
    PreloadPackage::ResourceKey key;
    key.mResourceName = Symbol("e2e.d3dtx");
    key.mMetaClassDescriptionCrc = GetMetaClassDescription<QXTexture>()->mHash;
    package.mResources.Push(key);
    return WriteMetaFile(location, "e2e.scene.preloadpackagerts", package);
}

// The mesh's material set: "e2e_material.prop", holding its compiled material data (both variants
// reading the diffuse texture "e2e.d3dtx" under "Diffuse Map", written by the material data's own
// writer inside the set) and asking for its runtime property set. It is visible and opaque (blend
// mode "Normal"), so its draws stand in the main opaque pass, and it casts and receives shadows: its
// "ShadowMap" pass draws it into the shadow views of the lights it is in.
bool WriteMeshMaterial(const Ptr<ResourceConcreteLocation>& location)
{
    QXMaterialData data;
    data.mMaterialName = Symbol("e2e_material");
    data.mRuntimePropertiesName = Symbol("e2e_material_rt");
    data.mRuntimeProperties.Push({Symbol("Diffuse Map"), Symbol("rt Diffuse Map")});
    for (QXMaterialCompiledData& compiled : data.mCompiled)
    {
        QXMaterialTexture diffuse;
        diffuse.mName = Symbol("Diffuse Map");
        diffuse.mTextureName = Symbol("e2e.d3dtx");
        diffuse.mTextureNameWithoutExtension = Symbol("e2e");
        compiled.mTextures.Push(diffuse);
        compiled.mMaterialPasses.Set(0);
        compiled.mMaterialPasses.Set(6);
        QXMaterialPassData main;
        main.mPassType = 0; // "Main", drawn with "Mesh"
        main.mBlendMode = 0;
        compiled.mPasses.Push(main);
        QXMaterialPassData caster;
        caster.mPassType = 6; // "ShadowMap", drawn with "SceneShadowMap" into shadow views
        caster.mBlendMode = 0;
        compiled.mPasses.Push(caster);
    }
    PropertySet material;
    material.mPropertyFlags.Set(QXMaterialData::kBuildRuntimeSetFlag);
    material.SetKeyValue(Symbol("Diffuse Map"), Handle<QXTexture>::HandleFromName(Symbol("e2e.d3dtx")));
    material.SetKeyValue(MaterialKeys::kVisible, true);
    BlendMode normal;
    normal.mVal = 0;
    material.SetKeyValue(MaterialKeys::kBlendMode, normal);
    material.SetKeyValue(MaterialKeys::kShadowCastEnable, true);
    material.SetKeyValue(MaterialKeys::kShadowReceiveEnable, true);
    material.SetKeyValue(Symbol(kMaterialDataKeyName), data);
    return SavePropertySet(location, "e2e_material.prop", material);
}

// The mesh of the road: "e2e.d3dmesh", one level drawing one triangle (positions and colours, three
// 16-bit indices) with its material set, written by the mesh's own writer.
bool WriteMeshOnDevice(const Ptr<ResourceConcreteLocation>& location)
{
    D3DMesh mesh;
    mesh.mName = "e2e";
    QXMeshData& data = mesh.mMeshData;
    data.mPropertyKeyBase = Symbol("e2e");
    data.mVertexCount = 3;
    QXMeshMaterial* material = data.mMaterials.AddDefault();
    material->mBaseMaterialName = Symbol("e2e_material");
    material->mhMaterial = Handle<PropertySet>::HandleFromName(Symbol("e2e_material.prop"));
    QXMeshLOD* lod = data.mLODs.AddDefault();
    lod->mNumBatches = 1;
    lod->mNumPrimitives = 1;
    QXMeshBatch* batch = lod->mBatches[0].AddDefault();
    batch->mMaterialIndex = 0;
    batch->mNumPrimitives = 1;
    batch->mMaxVertIndex = 2;
    Ptr<QXGFXVertexState> state(new QXGFXVertexState);
    const GFXPlatformVertexAttributeDesc descs[] = {
        {eGFXPlatformFormat_F32x3, eGFXPlatformAttribute_Position, 0},
        {eGFXPlatformFormat_UN8x4, eGFXPlatformAttribute_Color, 0},
    };
    QXGFXBuffer* vertices = state->AddVertexBuffer(3, descs, 2, 0, false);
    QXGFXBuffer* indices = CreateIndexBuffer(3, eGFXPlatformFormat_U16, 0);
    if (vertices == nullptr || indices == nullptr || state->FindBuffer(indices) != 0 || vertices->mStride != 16 ||
        vertices->AllocateCPUData() == nullptr || indices->AllocateCPUData() == nullptr)
        return false;
    struct Vertex
    {
        float mPosition[3];
        uint8_t mColor[4];
    };
    static const Vertex kTriangle[3] = {
        {{0.0f, 0.0f, 0.0f}, {255, 0, 0, 255}},
        {{1.0f, 0.0f, 0.0f}, {0, 255, 0, 255}},
        {{0.0f, 1.0f, 0.0f}, {0, 0, 255, 255}},
    };
    std::memcpy(vertices->GetCPUData(), kTriangle, sizeof(kTriangle));
    static const uint16_t kIndices[3] = {0, 1, 2};
    std::memcpy(indices->GetCPUData(), kIndices, sizeof(kIndices));
    data.mVertexStates.Push(state);
    return WriteMetaFile(location, "e2e.d3dmesh", mesh);
}

// The vertex element formats' sizes come with the graphics platform context.
bool WriteMesh(const Ptr<ResourceConcreteLocation>& location)
{
    const bool written =
        CreateRenderDevice() && StartGFXPlatform() && WriteMeshOnDevice(location) && WriteAgentMeshesOnDevice(location);
    ReleaseRenderDevice();
    return written;
}

bool WriteSampleGame(const char* folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = std::filesystem::absolute(folder, error).string();
    Ptr<ResourceConcreteLocation> location =
        ResourceConcreteLocation_Directory::Create(Symbol("<SampleGame>/"), String(path.c_str()), true);
    if (!location)
    {
        std::fprintf(stderr, "MakeE2EData: cannot use the folder %s\n", folder);
        return false;
    }
    for (const TextFile& file : kTextFiles)
    {
        if (!WriteText(location, file))
        {
            std::fprintf(stderr, "MakeE2EData: cannot write %s\n", file.name);
            return false;
        }
    }
    // The scenes name the modules' files as class sets, so those exist first.
    if (!WriteInputModules(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the input step's module files\n");
        return false;
    }
    if (!WriteSceneSounds(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the scene's sounds\n");
        return false;
    }
    if (!WriteSceneLightModules(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the light modules' files\n");
        return false;
    }
    if (!WriteMeshAgentClasses(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the mesh agents' class sets\n");
        return false;
    }
    if (!WriteShadowRoadClasses(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write %s and %s\n", kFloorClass, kKeyLightClass);
        return false;
    }
    if (!WriteMovieAndViewportModules(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the movie and viewport modules' files\n");
        return false;
    }
    if (!WriteSubtitleTextModules(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the text modules' files\n");
        return false;
    }
    if (!WriteSampleParticleFiles(location, &SavePropertySet))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the particle modules' files and the emitter's resources\n");
        return false;
    }
    for (const SceneFile& file : kSceneFiles)
    {
        if (!WriteScene(location, file))
        {
            std::fprintf(stderr, "MakeE2EData: cannot write %s\n", file.name);
            return false;
        }
    }
    if (!WriteWalkStep(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e.wbox\n");
        return false;
    }
    if (!WriteWaveAnimation(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write wave.anm\n");
        return false;
    }
    if (!WriteHeroSkeleton(location) || !WriteBendAnimation(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e_hero.skl and bend.anm\n");
        return false;
    }
    if (!WriteWaveChore(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write wave.chore\n");
        return false;
    }
    if (!WriteProjectProps(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write project.prop\n");
        return false;
    }
    if (!WriteProjectLocalization(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write project_localization.prop\n");
        return false;
    }
    if (!WriteMasterBanks(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write the master banks\n");
        return false;
    }
    if (!WriteTexture(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e.d3dtx and e2e_cursor.d3dtx\n");
        return false;
    }
    if (!WriteDefaultFont(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write default.font\n");
        return false;
    }
    if (!WriteSaveOverlay(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e_save.overlay\n");
        return false;
    }
    if (!WriteScenePreloadPackage(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e.scene.preloadpackagerts\n");
        return false;
    }
    if (!WriteShaderPack(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e.qxfxpack\n");
        return false;
    }
    if (!WriteMeshMaterial(location))
    {
        std::fprintf(stderr, "MakeE2EData: cannot write e2e_material.prop\n");
        return false;
    }
    if (!WriteMesh(location))
    {
        std::fprintf(
            stderr,
            "MakeE2EData: cannot write e2e.d3dmesh, e2e_cube.d3dmesh, e2e_hero.d3dmesh and e2e_floor.d3dmesh\n");
        return false;
    }
    if (!WriteDialogStep(location))
        return false;
    if (!WriteLegacyDialogStep(location))
        return false;
    return WriteInputStep(location);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeE2EData FOLDER\n");
        return 1;
    }
    if (!InitializeCoreRuntime() || !StartUpToMesh())
    {
        std::fprintf(stderr, "MakeE2EData: the engine did not start\n");
        ShutdownCoreRuntime();
        return 1;
    }
    // The input mapper's description belongs to the application layer, above the start-up table's.
    RegisterInputMapperTypes();
    // The overlay's descriptions are the text layer's, which the mesh layer's start-up does not reach.
    RegisterOverlayTypes();
    // The particle resources' descriptions are the particle layer's, also beside the mesh layer's.
    RegisterParticleEmitterTypes();
    const bool written = WriteSampleGame(argv[1]);
    ShutdownCoreRuntime();
    if (written)
        std::printf("%s\n", argv[1]);
    return written ? 0 : 1;
}
