#pragma once

// The registry replacement: text values stored under key paths and value names, kept in one text
// file in the user's config folder. Key paths and names compare without regard to ASCII case, as
// the registry's do. The file reads as
//
//   [Software\Varnholt Games\My Game]
//   SaveGameFolderName=My Game
//
// Keys and names are sanitised before use so that no text can change the file's structure: control
// bytes become '_', as do '[' and ']' in keys and '=' in names; '\' and '/' both separate key
// components, and empty components are dropped. Values escape '\', line breaks and other control
// bytes ("\\", "\n", "\r", "\xHH").
//
// The file is outside data: reading it refuses (and counts) each line it cannot take, refuses a
// file above kMaxFileBytes, and keeps at most kMaxEntries values. Not thread-safe: one owner.

#include <cstddef>
#include <map>
#include <string>

namespace os
{

class RegistryFile
{
public:
    static constexpr size_t kMaxFileBytes = 1u << 20;
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxKeyBytes = 1024;
    static constexpr size_t kMaxNameBytes = 1024;
    static constexpr size_t kMaxValueBytes = 2048;

    // Replaces the contents with the values of the text. Returns the number of lines refused;
    // problem (when given) receives the reason for the first of them.
    size_t Parse(const char* text, size_t size, std::string* problem = nullptr);
    // The text form, keys in order, each key's values in order of their names.
    std::string Serialize() const;

    // False (and value untouched) when the key has no value of that name.
    bool Get(const std::string& key, const std::string& name, std::string& value) const;
    // False when the key sanitises to nothing, a text is above its limit, or the file is full.
    bool Set(const std::string& key, const std::string& name, const std::string& value);
    size_t Count() const { return mEntries.size(); }
    void Clear() { mEntries.clear(); }

    // The forms keys and names are stored in.
    static std::string SanitizeKey(const std::string& key);
    static std::string SanitizeName(const std::string& name);

private:
    struct Entry
    {
        std::string key;
        std::string name;
        std::string value;
    };
    // By case-folded key and name, so that a key's values stay together.
    std::map<std::string, Entry> mEntries;
};

// Reads the file at path into registry (empty when the file does not exist). False when the file
// exists but cannot be read or is too large; refused lines are counted into *refusedLines.
bool LoadRegistryFile(const std::string& path, RegistryFile& registry, size_t* refusedLines = nullptr,
                      std::string* problem = nullptr);
// Writes the registry to path whole: a new file beside it, flushed to disk, then renamed over the
// old one, so a reader never sees half a file. Missing parent folders are created.
bool SaveRegistryFile(const std::string& path, const RegistryFile& registry);

} // namespace os
