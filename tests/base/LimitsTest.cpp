// The test-only variable that lowers the budget of action chains: it lowers, and nothing
// it may hold raises the budget or makes it zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/Limits.h"

// Puts one text after another into the environment variable and compares the budget returned with
// the built-in one, which is also the upper limit.
TEST(Limits, TheActionChainVariableOnlyLowersTheBudget)
{
    const char* variable = Limits::kActionChainActionsVariable;
    // Copied before unsetenv, which may invalidate the pointer from getenv, so that the value can
    // be put back at the end.
    const std::string saved = std::getenv(variable) ? std::getenv(variable) : "";
    unsetenv(variable);
    EXPECT_EQ(Limits::ActionChainActions(), Limits::kActionChainActions) << "unset";
    // The whole text must be a positive number: " 64" and "64x" are not read as 64, and they, like
    // a number too long for an integer, leave the full budget.
    const struct {
        std::string text;
        int budget;
    } cases[] = {
        {"64", 64},
        {"1", 1},
        {std::to_string(Limits::kActionChainActions - 1), Limits::kActionChainActions - 1},
        {std::to_string(Limits::kActionChainActions), Limits::kActionChainActions},
        {"2000000", Limits::kActionChainActions},
        {"99999999999999999999999", Limits::kActionChainActions},
        {"0", Limits::kActionChainActions},
        {"-5", Limits::kActionChainActions},
        {" 64", Limits::kActionChainActions},
        {"64x", Limits::kActionChainActions},
        {"", Limits::kActionChainActions},
    };
    for (const auto& c : cases) {
        setenv(variable, c.text.c_str(), 1);
        EXPECT_EQ(Limits::ActionChainActions(), c.budget) << "\"" << c.text << "\"";
    }
    if (saved.empty())
        unsetenv(variable);
    else
        setenv(variable, saved.c_str(), 1);
}
