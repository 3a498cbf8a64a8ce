// Helpers shared by the test programs: fixture paths, outside tools, error records.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "base/Exception.h"

namespace testsupport {

inline std::string Fixture(const std::string& name)
{
    return std::string(VESK_TEST_FIXTURES) + "/" + name;
}

// Runs command through the shell; its standard output, its exit status in status.
inline std::string RunCommand(const std::string& command, int* status = nullptr)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// "Class/Method/code/message" of an error record; empty when it holds none.
inline std::string ErrorText(const ErrorRecord& error)
{
    if (error.code == 0)
        return "";
    return error.className.ToString() + "/" + error.methodName.ToString() + "/" + std::to_string(error.code) + "/" +
           error.message.ToString();
}

}  // namespace testsupport
