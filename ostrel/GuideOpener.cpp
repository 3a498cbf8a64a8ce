// GuideOpener: the user's guide path and the viewer started through posix_spawnp.
#include "GuideOpener.h"

#include <spawn.h>
#include <sys/types.h>

#include <cstdlib>

#include "FileNames.h"

extern char** environ;

namespace ostrel {

std::string GetUsersGuidePath()
{
    return GetProgramFolder() + "ユーザーズガイド.pdf";
}

bool OpenWithViewer(const std::string& path)
{
    const char* opener = getenv("OSTREL_OPENER");
    std::string program = opener && opener[0] ? opener : "xdg-open";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    return posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

}  // namespace ostrel
