// Limits: the budgets that a test may lower for its own run.
#include "Limits.h"

#include <cerrno>
#include <cstdlib>

namespace Limits {

int ActionChainActions()
{
    const char* text = std::getenv(kActionChainActionsVariable);
    if (!text || *text < '0' || *text > '9')
        return kActionChainActions;
    char* end = nullptr;
    errno = 0;
    const long lowered = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || lowered < 1 || lowered >= kActionChainActions)
        return kActionChainActions;
    return static_cast<int>(lowered);
}

} // namespace Limits
