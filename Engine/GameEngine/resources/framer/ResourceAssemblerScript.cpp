#include "resources/framer/ResourceFramer.h"

// The resource-set assembler, run in the script host's global table at every mount before the
// description scripts. Descriptions build tables with CreateSetDescription, register them with
// RegisterSetDescription, and AssembleResources turns every registered description into locations
// and sets through the engine's resource set and location functions.
//
// This engine is never a tool build: only the top folder of a description is mounted (no descent
// into sub-folders), directories are mapped before archives (so loose files shadow archives), every
// game-data set is enabled, and a main set is enabled here only in mode "constant".
namespace
{
const char kAssembler[] = R"lua(
_resourceRegistry = {}
-- What went wrong during this mount; the engine writes it to the console after the assembly.
_resourceAssemblyReports = {}

local function Report(text)
  print(text)
  _resourceAssemblyReports[#_resourceAssemblyReports + 1] = text
end

function AssembleResourcesStart() end
function AssembleResourcesEnd() end

function CreateSetDescription(name) return CreateResourceLocationConfiguration(name) end
function CreateDevSetDescriptionFromBaseSet(set) return CreateDevConfigFromBaseConfig(set) end
function RegisterSetDescription(set) RegisterResourceLocationConfiguration(set) end
function UnRegisterResourceDescription(name) UnRegisterResourceLocationConfiguration(name) end

function RegisterDescriptionWithResourceAssembler(set)
  print("Using legacy description file '" .. tostring(_currentDirectory) .. tostring(_currentFile) ..
        "'. Please remove and update _Project directory")
end

function UnRegisterResourceLocationConfiguration(name)
  if name ~= nil and name ~= "" then _resourceRegistry[name] = nil end
end

function CreateResourceLocationConfiguration(name)
  if name == nil or name == "" then print("cannot create set descriptions, missing name") end
  return {
    name = name, setName = name, logicalName = "<" .. name .. ">", priority = 0,
    localDir = _currentDirectory, enableMode = "bootable", version = "trunk", descriptionPriority = 0,
    gameDataName = name .. " Game Data", gameDataPriority = 0, gameDataEnableMode = "constant",
    localDirIncludeBase = true, localDirRecurse = true, localDirExclude = { "_dev/" }, gameDataArchives = {},
  }
end

function CreateDevConfigFromBaseConfig(base)
  return {
    name = base.name .. " Dev", setName = "Dev", priority = -9999, enableMode = "localization",
    gameDataName = "Dev", gameDataEnableMode = "localization", logicalName = base.logicalName,
    localDir = base.localDir, localDirIncludeBase = false, localDirIncludeOnly = { "_dev/" },
    localDirRecurse = true, includeOnlyRecurses = true, version = "trunk", descriptionPriority = 0,
    gameDataPriority = 0, gameDataArchives = {},
  }
end

function RegisterResourceLocationConfiguration(set)
  if type(set) ~= "table" or set.name == nil or set.name == "" or rawget(_G, "_registerCollections") ~= true then
    return
  end
  local existing = _resourceRegistry[set.name]
  if existing == nil or (existing.descriptionPriority or 0) < (set.descriptionPriority or 0) then
    _resourceRegistry[set.name] = set
    return
  end
  Report("Cannot register location configuration " .. tostring(set.name) .. " from " .. tostring(_currentDirectory) ..
        tostring(_currentFile) .. " at priority " .. tostring(set.descriptionPriority))
  Report("The existing resource location configuration from " .. tostring(existing.localDir) ..
        " is registered at higher priority " .. tostring(existing.descriptionPriority))
end

local function SetFlags(mode)
  if mode == "constant" then return false, false, false end
  if mode == "bootable" then return true, true, false end
  if mode == "localization" then return true, false, true end
  return nil
end

local function EndsWithEntry(path, list)
  if type(list) ~= "table" then return false end
  local lowered = string.lower(path)
  for _, entry in pairs(list) do
    local suffix = "/" .. string.lower(tostring(entry))
    if #lowered >= #suffix and string.sub(lowered, -#suffix) == suffix then return true end
  end
  return false
end

local function CacheMode(fileName)
  local lowered = string.lower(fileName)
  if string.find(lowered, "_mem", 1, true) then return "mem" end
  if string.find(lowered, "_sync", 1, true) then return "hddsync" end
  if string.find(lowered, "_disc", 1, true) then return "none" end
  return "hdd"
end

-- Each archive is named after the location that holds its file: location name .. file name .. "/"
-- (the location comes back as a Symbol, which concatenates by hash).
local function MapArchives(set)
  if type(set.gameDataArchives) ~= "table" then return end
  for _, address in ipairs(set.gameDataArchives) do
    local locationName = ResourceResolveAddressToConcreteLocationID(address)
    local fileName = ResourceAddressGetResourceName(address)
    if locationName ~= nil and locationName ~= "" and fileName ~= nil then
      local archiveName = locationName .. fileName .. "/"
      ResourceCreateConcreteArchiveLocation(archiveName, fileName, locationName, CacheMode(fileName))
      ResourceSetMapLocation(set.gameDataName, set.logicalName, archiveName)
    end
  end
end

local function MapFolders(set)
  local folder = set.localDir
  if type(folder) ~= "string" or folder == "" then return end
  if set.localDirIncludeOnly ~= nil and not EndsWithEntry(folder, set.localDirIncludeOnly) then return end
  if EndsWithEntry(folder, set.localDirExclude) then return end
  local logicalPath = set.logicalName .. "/"
  if not set.localDirIncludeBase then return end
  if ResourceCreateConcreteDirectoryLocation(logicalPath, folder) then
    ResourceSetMapLocation(set.gameDataName, set.logicalName, logicalPath)
  else
    Report("Attempting to create concrete location " .. logicalPath .. " from directory " .. folder ..
          " but it already has been defined.  Ignoring this assignment. Please fix!")
  end
end

function AssembleResources()
  AssembleResourcesStart()
  local toolBuild = IsToolBuild ~= nil and IsToolBuild() == true
  -- Registry order is not defined; by name keeps runs repeatable.
  local names = {}
  for name in pairs(_resourceRegistry) do names[#names + 1] = name end
  table.sort(names, function(a, b) return tostring(a) < tostring(b) end)
  local queue = {}
  local function Assemble(set)
    ResourceCreateLogicalLocation(set.logicalName)
    local dynamic, bootable, sticky = SetFlags(set.enableMode)
    local hasMainSet = dynamic ~= nil
    if hasMainSet then
      ResourceSetCreate(set.setName, set.priority, dynamic, bootable, sticky)
      if set.logicalDestination ~= nil and set.logicalDestination ~= "" then
        ResourceSetMapLocation(set.setName, set.logicalDestination, set.logicalName)
      end
    end
    dynamic, bootable, sticky = SetFlags(set.gameDataEnableMode)
    if dynamic == nil or set.gameDataEnableMode == "constant" then dynamic, bootable, sticky = false, false, false end
    ResourceSetCreate(set.gameDataName, set.gameDataPriority, dynamic, bootable, sticky)
    if toolBuild then
      MapArchives(set)
      MapFolders(set)
    else
      MapFolders(set)
      MapArchives(set)
    end
    if not toolBuild or set.version == nil or set.version == "trunk" then
      queue[#queue + 1] = set.gameDataName
      if hasMainSet and set.enableMode == "constant" then queue[#queue + 1] = set.setName end
    end
    RegisterResourceDescriptionWithEngine(set)
  end
  -- A broken description is reported and skipped; the others are still assembled.
  for _, name in ipairs(names) do
    local ok, message = pcall(Assemble, _resourceRegistry[name])
    if not ok then Report("Resource description " .. tostring(name) .. " not assembled: " .. tostring(message)) end
  end
  for _, name in ipairs(queue) do ResourceSetEnable(name) end
  AssembleResourcesEnd()
end
)lua";
} // namespace

const char* GetResourceAssemblerScript()
{
    return kAssembler;
}
