// PSLoadFacade: splits the bytes of a Load into PDF and PostScript tokens.
#pragma once

#include "base/Limits.h"

class Load;

class PSLoadFacade
{
public:
    // Size of a token buffer: tokens are at most 255 bytes and a zero byte.
    static constexpr int kTokenSize = Limits::kTokenSize;

    // The facade borrows load and keeps no state of its own.
    explicit PSLoadFacade(Load* load) : load_(load) {}
    virtual ~PSLoadFacade() = default;

    // Consumes white space; returns the number of bytes consumed.
    long SkipWhiteSpace();
    // When the next byte is %, consumes the comment up to (not including) the
    // next CR or LF; returns the number of bytes consumed, 0 when there is no comment.
    long SkipComment();
    // Reads the next token into buffer (kTokenSize bytes), zero-terminated. A
    // longer run of regular bytes is cut after 255 bytes and continues as the
    // next token. Returns buffer, or null when the data ends before a token.
    char* GetToken(char* buffer);

    // Inline: scanners call them on every byte.
    static bool IsWhiteSpace(int c)
    {
        return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
    }
    static bool IsDelimiter(int c)
    {
        switch (c) {
        case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/':
            return true;
        default:
            return false;
        }
    }
    static bool IsRegular(int c) { return c >= 0 && !IsWhiteSpace(c) && !IsDelimiter(c) && c != '%'; }

private:
    Load* load_;
};
