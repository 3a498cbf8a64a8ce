// GuideOpener: the user's guide path and the viewer started through posix_spawnp.
#include "GuideOpener.h"

#include <signal.h>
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
    // The window ignores SIGCHLD so that the system reaps the viewer; the viewer (often a
    // shell script that waits for its own children) gets the default back.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const bool started = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    return started;
}

}  // namespace ostrel
