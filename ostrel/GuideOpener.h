// GuideOpener: opens the user's guide with the system's viewer, never waiting for it.
#pragma once

#include <sys/types.h>

#include <string>

namespace ostrel {

// The user's guide beside the program (as in the build folder), else in the folder an
// install puts it (OSTREL_GUIDE_FOLDER, relative to the program's folder); the path beside
// the program when neither holds it.
std::string GetUsersGuidePath();

// Starts $OSTREL_OPENER (else xdg-open) with path, without a shell, and gives its process
// in opener; the started process is neither waited for nor ended. False when it could not
// be started, with the program and the system's reason in failure.
bool OpenWithViewer(const std::string& path, pid_t* opener, std::string* failure);

enum class OpenerState { kRunning, kSucceeded, kFailed };

// Whether the opener still runs, without waiting for it; once it has ended, it is reaped
// and the state says whether it ended with status 0, else failure says how it ended.
OpenerState CheckOpener(pid_t opener, std::string* failure);

}  // namespace ostrel
