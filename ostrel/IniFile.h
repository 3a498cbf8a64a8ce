// IniFile: reading and writing one key of an initialisation file ("[SECTION]" lines and
// "KEY=value" lines), with the behaviour of the system's profile functions.
#pragma once

#include <cstddef>
#include <string>

namespace ostrel {

class IniFile
{
public:
    // A settings file larger than this is read as missing.
    static constexpr size_t kMaxFileBytes = 1 << 20;
    // A value longer than a path can be is read as missing.
    static constexpr size_t kMaxValueBytes = 4096;

    // The value of key in section (both compared without regard to ASCII case), or
    // defaultValue for a missing file, section or key.
    static std::string Read(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& defaultValue);
    // Sets key in section to value, adding the section or the key when missing; the file
    // is written whole to a temporary file and renamed into place. False on a failure,
    // or for a value with a line end; the file is then unchanged.
    static bool Write(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value);
};

}  // namespace ostrel
