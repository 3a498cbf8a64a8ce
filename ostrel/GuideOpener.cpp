// GuideOpener: the user's guide path and the viewer started through posix_spawnp.
#include "GuideOpener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <cstdlib>
#include <system_error>

#include "FileNames.h"

extern char** environ;

namespace ostrel {

namespace {

const char* const kGuideName = "ユーザーズガイド.pdf";

std::string ErrorText(int error)
{
    return std::generic_category().message(error);
}

}  // namespace

std::string GetUsersGuidePath()
{
    const std::string besideProgram = GetProgramFolder() + kGuideName;
    if (IsExistingFile(besideProgram))
        return besideProgram;
    const std::string installed = GetProgramFolder() + OSTREL_GUIDE_FOLDER + "/" + kGuideName;
    return IsExistingFile(installed) ? installed : besideProgram;
}

bool OpenWithViewer(const std::string& path, std::string* failure)
{
    const char* opener = getenv("OSTREL_OPENER");
    std::string program = opener && opener[0] ? opener : "xdg-open";
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The window ignores SIGCHLD so that the system reaps the viewer; the viewer (often a
    // shell script that waits for its own children) gets the default back.
    posix_spawnattr_t attributes;
    if (const int error = posix_spawnattr_init(&attributes)) {
        *failure = ErrorText(error);
        return false;
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error)
        *failure = program + ": " + ErrorText(error);
    return error == 0;
}

}  // namespace ostrel
