#include "resources/framer/ResourcePathPolicy.h"

#include "resources/ResourceConcreteLocation_Directory.h"

#include "os/Path.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct PolicyRoots
{
    std::mutex mLock;
    std::vector<fs::path> mGameData;
    fs::path mUser;
    fs::path mTemp;
};

PolicyRoots& GetPolicyRoots()
{
    static PolicyRoots* sRoots = new PolicyRoots();
    return *sRoots;
}

// The absolute, symlink-resolved form of a folder path, its letter case as on disk, or empty when the path is refused:
// any ".." component is refused outright rather than resolved, so a path never climbs out of where it looks.
fs::path ResolvePolicyPath(const String& text)
{
    try
    {
        std::string path(text.c_str(), text.length());
        if (path.empty() || path.find('\0') != std::string::npos)
            return {};
        for (char& c : path)
            if (c == '\\')
                c = '/';
        const fs::path raw(path);
        for (const fs::path& part : raw)
            if (part == "..")
                return {};
        std::error_code error;
        fs::path absolute = raw.is_absolute() ? raw : fs::current_path(error) / raw;
        if (error)
            return {};
        // Set descriptions name their folder in lower case: the folder on disk may not be.
        absolute = os::ResolvePathCaseInsensitive(absolute.string());
        fs::path resolved = fs::weakly_canonical(absolute, error);
        if (error)
            return {};
        return resolved.lexically_normal();
    }
    catch (...)
    {
        return {};
    }
}

bool IsInsideRoot(const fs::path& path, const fs::path& root)
{
    if (path.empty() || root.empty())
        return false;
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
    {
        // A trailing separator of the root is an empty last component.
        if (r->empty())
            return true;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}
} // namespace

void ResourcePathPolicy::SetRoot(Root root, const String& folder)
{
    fs::path resolved = ResolvePolicyPath(folder);
    if (resolved.empty())
        return;
    PolicyRoots& roots = GetPolicyRoots();
    std::lock_guard<std::mutex> lock(roots.mLock);
    switch (root)
    {
    case Root::GameData:
        if (std::find(roots.mGameData.begin(), roots.mGameData.end(), resolved) == roots.mGameData.end())
            roots.mGameData.push_back(resolved);
        break;
    case Root::User: roots.mUser = resolved; break;
    case Root::Temp: roots.mTemp = resolved; break;
    }
}

void ResourcePathPolicy::ClearRoots()
{
    PolicyRoots& roots = GetPolicyRoots();
    std::lock_guard<std::mutex> lock(roots.mLock);
    roots.mGameData.clear();
    roots.mUser.clear();
    roots.mTemp.clear();
}

bool ResourcePathPolicy::IsWritableFolder(const String& path)
{
    const fs::path resolved = ResolvePolicyPath(path);
    PolicyRoots& roots = GetPolicyRoots();
    std::lock_guard<std::mutex> lock(roots.mLock);
    return IsInsideRoot(resolved, roots.mUser) || IsInsideRoot(resolved, roots.mTemp);
}

bool ResourcePathPolicy::IsMountableFolder(const String& path)
{
    const fs::path resolved = ResolvePolicyPath(path);
    PolicyRoots& roots = GetPolicyRoots();
    std::lock_guard<std::mutex> lock(roots.mLock);
    if (IsInsideRoot(resolved, roots.mUser) || IsInsideRoot(resolved, roots.mTemp))
        return true;
    for (const fs::path& root : roots.mGameData)
        if (IsInsideRoot(resolved, root))
            return true;
    return false;
}

bool IsWritableResourceLocation(const Ptr<ResourceConcreteLocation>& location)
{
    auto* directory = dynamic_cast<ResourceConcreteLocation_Directory*>(location.Get());
    return directory != nullptr && directory->GetDirectory() &&
           ResourcePathPolicy::IsWritableFolder(directory->GetDirectory()->mPath);
}
