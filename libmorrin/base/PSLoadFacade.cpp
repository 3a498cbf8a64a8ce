// PSLoadFacade: white space, comments and tokens of PDF syntax.
#include "PSLoadFacade.h"

#include "Load.h"

// Splits the Load's bytes into tokens by peeking at the next byte and consuming it only when it
// belongs to what is being read, so a byte that ends a run stays for the next call. GetToken uses
// the two skipping methods to pass what precedes a token.
long PSLoadFacade::SkipWhiteSpace()
{
    if (!load_)
        return 0;
    long skipped = 0;
    while (IsWhiteSpace(load_->Peek())) {
        load_->Get();
        ++skipped;
    }
    return skipped;
}

long PSLoadFacade::SkipComment()
{
    if (!load_ || load_->Peek() != '%')
        return 0;
    load_->Get();
    long skipped = 1;
    for (int c = load_->Peek(); c >= 0 && c != '\r' && c != '\n'; c = load_->Peek()) {
        load_->Get();
        ++skipped;
    }
    return skipped;
}

char* PSLoadFacade::GetToken(char* buffer)
{
    if (!buffer)
        return nullptr;
    int stored = 0;
    for (int c = load_ ? load_->Peek() : -1; c >= 0; c = load_->Peek()) {
        if (IsWhiteSpace(c)) {
            if (stored > 0)
                break;
            SkipWhiteSpace();
            continue;
        }
        if (IsDelimiter(c)) {
            // A delimiter is a token by itself: /Name comes back as / and then Name, and << as two
            // tokens.
            if (stored == 0)
                buffer[stored++] = static_cast<char>(load_->Get());
            break;
        }
        if (c == '%') {
            if (stored > 0)
                break;
            SkipComment();
            continue;
        }
        buffer[stored++] = static_cast<char>(load_->Get());
        // Leaves the last byte of the buffer for the zero.
        if (stored == kTokenSize - 1)
            break;
    }
    buffer[stored] = 0;
    return stored > 0 ? buffer : nullptr;
}
