// GuideOpener: the user's guide path, the viewer started through posix_spawnp and its
// end learnt without waiting.
#include "GuideOpener.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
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

std::string OpenerProgram()
{
    const char* opener = getenv("OSTREL_OPENER");
    return opener && opener[0] ? opener : "xdg-open";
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

bool OpenWithViewer(const std::string& path, pid_t* opener, std::string* failure)
{
    std::string program = OpenerProgram();
    std::string argument = path;
    char* argv[] = {program.data(), argument.data(), nullptr};
    // The viewer (often a shell script that waits for its own children) gets SIGCHLD in
    // its default state, whatever the program was started with.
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
    const int error = posix_spawnp(opener, program.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error)
        *failure = program + ": " + ErrorText(error);
    return error == 0;
}

// xdg-open ends with 3 when no viewer is set for the file, at once or after a viewer it
// waited for failed; a status that nobody asks for would drop that failure unseen.
OpenerState CheckOpener(pid_t opener, std::string* failure)
{
    int status = 0;
    const pid_t ended = waitpid(opener, &status, WNOHANG);
    if (ended == 0)
        return OpenerState::kRunning;
    // Reaped elsewhere (SIGCHLD ignored): its status is lost, and nothing is said.
    if (ended < 0)
        return OpenerState::kSucceeded;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return OpenerState::kSucceeded;
    if (WIFEXITED(status))
        *failure = OpenerProgram() + " が終了コード " + std::to_string(WEXITSTATUS(status)) + " で終了しました";
    else
        *failure = OpenerProgram() + " がシグナル " + std::to_string(WTERMSIG(status)) + " で終了しました";
    return OpenerState::kFailed;
}

}  // namespace ostrel
