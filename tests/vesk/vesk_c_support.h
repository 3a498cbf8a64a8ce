/* What the C programs that drive libvesk.so share: checks that count failures, work and
 * fixture paths, the judges (outside tools) and qpdf's views of a file. */
#pragma once

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "vesk.h"

static int failures __attribute__((unused));
static const char* fixtures __attribute__((unused));
static const char* workDir __attribute__((unused));

#define CHECK(condition) Check((condition), #condition, __FILE__, __LINE__)

static inline void Check(int condition, const char* text, const char* file, int line)
{
    if (condition)
        return;
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, text);
    ++failures;
}

static inline void CheckText(const char* actual, const char* expected, const char* what, int line)
{
    if (strcmp(actual, expected) == 0)
        return;
    fprintf(stderr, "line %d: %s: expected \"%s\", got \"%s\"\n", line, what, expected, actual);
    ++failures;
}

static inline char* WorkPath(const char* name)
{
    static char paths[8][1024];
    static int next;
    char* path = paths[next++ % 8];
    snprintf(path, sizeof paths[0], "%s/%s", workDir, name);
    return path;
}

static inline char* FixturePath(const char* name)
{
    static char path[1024];
    snprintf(path, sizeof path, "%s/%s", fixtures, name);
    return path;
}

/* The first size - 1 bytes of a file, with a NUL after them, into text; 0 when it cannot be read. */
static inline int ReadSmallFile(const char* path, char* text, size_t size)
{
    FILE* file = fopen(path, "rb");
    if (!file)
        return 0;
    size_t length = fread(text, 1, size - 1, file);
    text[length] = 0;
    fclose(file);
    return 1;
}

static inline int FileExists(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0;
}

/* The standard output of a command (at most size - 1 bytes); its exit status, -1 when it could not run. */
static inline int Run(char* output, size_t size, const char* format, ...)
{
    char command[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(command, sizeof command, format, args);
    va_end(args);
    FILE* pipe = popen(command, "r");
    if (!pipe)
        return -1;
    size_t length = fread(output, 1, size - 1, pipe);
    output[length] = 0;
    while (fgetc(pipe) != EOF) {
    }
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/* Every named outside tool (the list ends with NULL) is on the PATH; a judge of the outputs
 * that is missing ends the program. Under CI (CI set and not empty), which installs every judge
 * with tools/install-deps, that is a failure, since it means a broken install step; elsewhere the
 * exit status is 77, which CTest counts as skipped. */
static inline void RequireJudges(const char* tool, ...)
{
    va_list tools;
    va_start(tools, tool);
    for (; tool; tool = va_arg(tools, const char*)) {
        char command[256];
        snprintf(command, sizeof command, "command -v '%s' >/dev/null 2>&1", tool);
        if (system(command) == 0)
            continue;
        const char* ci = getenv("CI");
        if (ci && *ci) {
            fprintf(stderr, "%s is missing: CI installs every judge (tools/install-deps)\n", tool);
            exit(1);
        }
        fprintf(stderr, "skipped: %s is missing\n", tool);
        exit(77);
    }
    va_end(tools);
}

/* qpdf --check passes without warnings. */
static inline int QpdfCheckClean(const char* path)
{
    static char output[65536];
    int status = Run(output, sizeof output, "qpdf --check '%s' 2>&1", path);
    return status == 0 && strstr(output, "WARNING") == NULL;
}

static inline int PageCount(const char* path)
{
    char output[64];
    if (Run(output, sizeof output, "qpdf --show-npages '%s' 2>/dev/null", path) != 0)
        return -1;
    return atoi(output);
}

/* The file uncompressed and in qpdf's normalised form, for looking at entries. */
static inline char* QdfText(const char* path)
{
    static char output[1 << 20];
    if (Run(output, sizeof output, "qpdf --qdf --object-streams=disable '%s' - 2>/dev/null", path) != 0)
        output[0] = 0;
    return output;
}

static inline const char* LastError(VeskHandle handle)
{
    static char buffer[VESK_ERROR_SIZE];
    buffer[0] = 0;
    VeskGetError(handle, buffer);
    return buffer;
}

/* Takes the fixture folder and the work folder (made when missing) from the command line; false
 * (with the usage written) when they are not given. */
static inline int TakeFolders(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s FIXTURE-FOLDER WORK-FOLDER\n", argv[0]);
        return 0;
    }
    fixtures = argv[1];
    workDir = argv[2];
    mkdir(workDir, 0700);
    return 1;
}
