// ASCIIHex, ASCII85 and RunLength coding in both directions; LZW refused.
#include "CPDFASCIIFilter.h"

#include "base/PSLoadFacade.h"
#include "base/TempHugeString.h"
#include "object/PDFLexical.h"

namespace {

// Turns bytes into ASCIIHex, ASCII85 or RunLength text and back, and answers an LZW request with
// an error. Each static Encode or Decode that does real work builds a FilterRun and hands it a
// lambda, which calls a coder in the unnamed namespace. That coder reads the data through
// ReadPieces and writes through a FilterOutput that it flushes after each piece. Groups, digit
// pairs and records can cross a piece border when decoding, so their state lives outside the piece
// lambda and is settled once reading has succeeded.
const char kHexClass[] = "CPDFASCIIHexFilter";
const char kA85Class[] = "CPDFASCII85Filter";
const char kRunLengthClass[] = "CPDFRunLengthFilter";

// The working buffers: a piece encodes to at most twice its size.
constexpr size_t kEncodeBufferSize = 2 * kFilterPieceSize;
constexpr size_t kHexDecodeBufferSize = kFilterPieceSize;
constexpr size_t kA85DecodeBufferSize = 2 * kFilterPieceSize;
constexpr size_t kRunDecodeBufferSize = 128;

// Splits the length bytes: 0 to 127 open a literal record, 129 to 255 a repeat, and 128 itself
// ends the data.
constexpr uint8_t kRunLengthEnd = 128;
constexpr long kMaxRun = 128;

bool IsHexDigit(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// ---------------------------------------------------------------------------
// ASCIIHex

bool HexEncode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    static const char digits[] = "0123456789ABCDEF";
    FilterOutput output(run, out, kEncodeBufferSize);
    // The encoders leave the finished flag unnamed because nothing in plain input ends it early;
    // only the decoders set it, at their end mark.
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool&) {
        for (long i = 0; i < n; ++i) {
            output.Put(static_cast<uint8_t>(digits[piece[i] >> 4]));
            output.Put(static_cast<uint8_t>(digits[piece[i] & 0x0F]));
        }
        return output.Flush();
    });
    if (!read)
        return false;
    output.Put('>');
    return output.Flush();
}

bool HexDecode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    FilterOutput output(run, out, kHexDecodeBufferSize);
    // The first digit of a pair as a character, not its value, or -1 when no pair is open. It is
    // declared outside the lambda so that a pair may straddle two pieces.
    int high = -1;
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool& finished) {
        for (long i = 0; i < n && !finished; ++i) {
            int c = piece[i];
            if (PSLoadFacade::IsWhiteSpace(c))
                continue;
            // The end mark leaves the loop at once, so whatever follows it in the piece is not
            // checked. Data without the mark is accepted too.
            if (c == '>') {
                finished = true;
            } else if (!IsHexDigit(c)) {
                return run.FailFormat(kInvalidFormat, "invalid char: %c", c);
            } else if (high < 0) {
                high = c;
            } else {
                output.Put(static_cast<uint8_t>(HexPairToByte(high, c)));
                high = -1;
            }
        }
        return output.Flush();
    });
    if (!read)
        return false;
    // An odd last digit counts as if a 0 followed it: a final "7" gives the byte 0x70.
    if (high >= 0)
        output.Put(static_cast<uint8_t>(HexPairToByte(high, '0')));
    return output.Flush();
}

// ---------------------------------------------------------------------------
// ASCII85

bool A85Encode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    FilterOutput output(run, out, kEncodeBufferSize);
    uint8_t group[4];
    // Bytes waiting in group, 0 to 3 between calls. They carry over to the next piece, so the
    // groups do not depend on where pieces are cut.
    int grouped = 0;
    auto putGroup = [&](int count) {
        char chars[5];
        int written = ASCII85EncodeGroup(group, count, chars, sizeof chars);
        for (int i = 0; i < written; ++i)
            output.Put(static_cast<uint8_t>(chars[i]));
    };
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool&) {
        for (long i = 0; i < n; ++i) {
            group[grouped++] = piece[i];
            if (grouped == 4) {
                putGroup(4);
                grouped = 0;
            }
        }
        return output.Flush();
    });
    if (!read)
        return false;
    // Only the last group may be short. It has to wait until the pieces are read, since a short
    // group in the middle would shift the ones after it.
    if (grouped > 0)
        putGroup(grouped);
    output.Put('~');
    output.Put('>');
    return output.Flush();
}

// Decoding state that lives across pieces.
class A85Decoder
{
public:
    A85Decoder(FilterRun& run, TempHugeString& out) : run_(run), output_(run, out, kA85DecodeBufferSize) {}

    // Takes one byte; false after recording a failure.
    bool Take(int c, bool& finished)
    {
        // Blanks are skipped before anything else, so they may stand inside a group and even
        // between the two characters of the end mark.
        if (PSLoadFacade::IsWhiteSpace(c))
            return true;
        if (c == '~') {
            if (tildeSeen_)
                return run_.Fail(kInvalidFormat, "invalid eod");
            tildeSeen_ = true;
            return true;
        }
        // Without a tilde before it, '>' is an ordinary digit of the alphabet (62 - 33 = 29) and
        // falls through to the range check below.
        if (c == '>' && tildeSeen_) {
            finished = true;
            return true;
        }
        // Shorthand for four zero bytes, allowed only between groups. It must be tested before the
        // range check, because 'z' lies above 'u', the last digit.
        if (c == 'z') {
            if (count_ != 0)
                return run_.FailFormat(kInvalidFormat, "invalid char: %c", c);
            for (int i = 0; i < 4; ++i)
                output_.Put(0);
            return true;
        }
        if (c < '!' || c > 'u')
            return run_.FailFormat(kInvalidFormat, "invalid char: %c", c);
        chars_[count_++] = static_cast<char>(c);
        if (count_ < 5)
            return true;
        return PutGroup();
    }

    // Completes a partial group at the end of the data.
    bool Finish()
    {
        // One base-85 digit cannot make up a byte, so a lone last character carries no data: '!',
        // the zero digit, is dropped and any other fails.
        if (count_ == 1) {
            if (chars_[0] != '!')
                return run_.FailFormat(kInvalidFormat, "invalid char: %c", chars_[0]);
            count_ = 0;
        }
        if (count_ > 0 && !PutGroup())
            return false;
        return output_.Flush();
    }

    bool Flush() { return output_.Flush(); }

private:
    bool PutGroup()
    {
        uint8_t bytes[4];
        int written = ASCII85DecodeGroup(chars_, count_, bytes, sizeof bytes);
        // The group is printed with count_ as its precision because chars_ has no terminating
        // zero.
        if (written < 0)
            return run_.FailFormat(kInvalidFormat, "invalid group: %.*s", count_, chars_);
        for (int i = 0; i < written; ++i)
            output_.Put(bytes[i]);
        count_ = 0;
        return true;
    }

    FilterRun& run_;
    FilterOutput output_;
    char chars_[5] = {};
    int count_ = 0;
    bool tildeSeen_ = false;
};

bool A85Decode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    A85Decoder decoder(run, out);
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool& finished) {
        for (long i = 0; i < n && !finished; ++i) {
            if (!decoder.Take(piece[i], finished))
                return false;
        }
        return decoder.Flush();
    });
    // Finish runs only after a good read, so the first recorded failure stands and no partial
    // group is decoded after it.
    return read && decoder.Finish();
}

// ---------------------------------------------------------------------------
// RunLength

void PutLiterals(FilterOutput& output, const uint8_t* bytes, long n)
{
    while (n > 0) {
        long m = n < kMaxRun ? n : kMaxRun;
        // The length byte is one less than the count: 300 bytes go out as records of 128, 128 and
        // 44 with length bytes 127, 127 and 43. With n at 0 nothing is written, which the callers
        // rely on.
        output.Put(static_cast<uint8_t>(m - 1));
        for (long i = 0; i < m; ++i)
            output.Put(bytes[i]);
        bytes += m;
        n -= m;
    }
}

// A run of three or more: full records of 128 copies, then the rest, where a
// rest of one byte is a literal record of one byte.
void PutRun(FilterOutput& output, uint8_t byte, long n)
{
    while (n > 0) {
        long m = n < kMaxRun ? n : kMaxRun;
        // A repeat of m copies is written as 257 - m, so 128 copies give 129 and 2 give 255. One
        // copy has no repeat code, and a length byte of 0 opens a literal of one byte. A run of
        // 129 thus becomes 129, byte, 0, byte.
        output.Put(m == 1 ? 0 : static_cast<uint8_t>(257 - m));
        output.Put(byte);
        n -= m;
    }
}

// Encodes one piece on its own: no run reaches into the next piece.
void RunLengthEncodePiece(FilterOutput& output, const uint8_t* piece, long n)
{
    // Start of the bytes passed over but not yet written; they go out as literals before the next
    // run or at the end.
    long literalStart = 0;
    long i = 0;
    while (i < n) {
        long runEnd = i + 1;
        while (runEnd < n && piece[runEnd] == piece[i])
            ++runEnd;
        // Runs of one or two stay among the literals, since a repeat record takes two bytes and
        // would also break the literal in two. AABBBBC gives 1 A A, 253 B, 0 C.
        if (runEnd - i < 3) {
            i = runEnd;
            continue;
        }
        PutLiterals(output, piece + literalStart, i - literalStart);
        PutRun(output, piece[i], runEnd - i);
        i = runEnd;
        literalStart = runEnd;
    }
    PutLiterals(output, piece + literalStart, n - literalStart);
}

bool RunLengthEncode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    FilterOutput output(run, out, kEncodeBufferSize);
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool&) {
        RunLengthEncodePiece(output, piece, n);
        return output.Flush();
    });
    if (!read)
        return false;
    // Written once after the last piece, not per piece, as a decoder stops at it.
    output.Put(kRunLengthEnd);
    return output.Flush();
}

// Decoding state that lives across pieces, so a record may straddle two.
class RunLengthDecoder
{
public:
    RunLengthDecoder(FilterRun& run, TempHugeString& out) : output_(run, out, kRunDecodeBufferSize) {}

    // An open record is served before the byte is read as a length, because its data may hold any
    // value, 128 included. Between records, 2 announces three literals and 253 announces four
    // copies of the next byte. At most one of the two counters is above zero.
    void Take(uint8_t byte, bool& finished)
    {
        if (literalsLeft_ > 0) {
            output_.Put(byte);
            --literalsLeft_;
        } else if (repeatCount_ > 0) {
            for (int i = 0; i < repeatCount_; ++i)
                output_.Put(byte);
            repeatCount_ = 0;
        } else if (byte == kRunLengthEnd) {
            finished = true;
        } else if (byte < kRunLengthEnd) {
            literalsLeft_ = byte + 1;
        } else {
            repeatCount_ = 257 - byte;
        }
    }

    // True while a length byte still waits for data. The end mark is recognised only between
    // records, so this is false after it.
    bool InsideRecord() const { return literalsLeft_ > 0 || repeatCount_ > 0; }
    bool Flush() { return output_.Flush(); }

private:
    FilterOutput output_;
    int literalsLeft_ = 0;
    int repeatCount_ = 0;
};

bool RunLengthDecode(FilterRun& run, const uint8_t* data, long length, TempHugeString& out)
{
    RunLengthDecoder decoder(run, out);
    bool read = run.ReadPieces(data, length, [&](const uint8_t* piece, long n, bool& finished) {
        for (long i = 0; i < n && !finished; ++i)
            decoder.Take(piece[i], finished);
        return decoder.Flush();
    });
    if (!read)
        return false;
    // A record cut short means the data was damaged or truncated.
    if (decoder.InsideRecord())
        return run.Fail(kInvalidFormat, "ioerror: the data ends inside a run or a record of literal bytes");
    // Nothing is left to flush here: the decoder flushed after each piece and holds no partial
    // output. Data that stops between records without the end mark is accepted.
    return true;
}

} // namespace

bool CPDFASCIIHexFilter::Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kHexClass, "Encode");
    // The coder runs inside Run, which gets length and out as well; the lambda captures by
    // reference and so must not outlive this call.
    return run.Run(length, out, [&] { return HexEncode(run, data, length, out); });
}

bool CPDFASCIIHexFilter::Decode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kHexClass, "Decode");
    return run.Run(length, out, [&] { return HexDecode(run, data, length, out); });
}

bool CPDFASCII85Filter::Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kA85Class, "Encode");
    return run.Run(length, out, [&] { return A85Encode(run, data, length, out); });
}

bool CPDFASCII85Filter::Decode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kA85Class, "Decode");
    return run.Run(length, out, [&] { return A85Decode(run, data, length, out); });
}

bool CPDFRunLengthFilter::Encode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kRunLengthClass, "Encode");
    return run.Run(length, out, [&] { return RunLengthEncode(run, data, length, out); });
}

bool CPDFRunLengthFilter::Decode(const uint8_t* data, long length, TempHugeString& out, const FilterFrame& frame)
{
    FilterRun run(frame, kRunLengthClass, "Decode");
    return run.Run(length, out, [&] { return RunLengthDecode(run, data, length, out); });
}

bool CPDFLZWFilter::Decode(const uint8_t*, long, TempHugeString& out, const FilterFrame& frame)
{
    // Emptied here because this path records its error directly and does not go through Run.
    out.Clear();
    FilterRun run(frame, "CPDFLZWFilter", "Decode");
    return run.Fail(kUserError, "LZW Encoding is not supported");
}
