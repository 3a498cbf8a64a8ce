// GuideOpener: opens the user's guide with the system's viewer, never waiting for it.
#pragma once

#include <string>

namespace ostrel {

// The user's guide beside the program.
std::string GetUsersGuidePath();

// Starts $OSTREL_OPENER (else xdg-open) with path, without a shell; the started process
// is neither waited for nor ended. False when it could not be started.
bool OpenWithViewer(const std::string& path);

}  // namespace ostrel
