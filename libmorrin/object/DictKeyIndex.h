// DictKeyIndex: the keys of a dictionary in a file and where their values
// start, found by one pass over its bytes that makes no objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPDFAtom;
class CPDFDoc;
class Load;
class StrLoad;
struct CPDFObjKey;

// A dictionary of a million entries costs the object reader about a kilobyte
// an entry; this index costs the bytes its sorted keys do not share and
// about 6 bytes an entry, and a value
// is read through the object reader only when its key is asked for, and then
// handed over: a value is mostly used once, and a million of them kept would
// cost what the index saves.
class DictKeyIndex
{
public:
    DictKeyIndex();
    ~DictKeyIndex();

    // Scans the dictionary at in's position up to the "endobj" after it. False
    // (the index empty) for any bytes the object reader would not read as a
    // plain dictionary there: a stream, a syntax error, nesting beyond its
    // limit, a token cut for its length. Positions are in's.
    bool Build(Load& in);
    size_t GetCount() const { return valueOffsets_.size(); }
    // Where the scan stopped, past "endobj" (a position in in).
    int64_t GetScanEnd() const { return scanEnd_; }
    // The value under key (length bytes), read from in with the object
    // reader (strings decrypted with objectKey) each time it is asked for; a
    // reference stays a reference. Null when the dictionary has no such key;
    // a key given twice has its last value, as the reader keeps it. Throws
    // what the reader throws.
    std::unique_ptr<CPDFAtom> GetValue(CPDFDoc* doc, Load& in, const CPDFObjKey& objectKey, const char* key,
                                       size_t length);

private:
    // What the scan gathers, in the order of the file: the decoded keys, one
    // after another, each after its length (one byte below 255, else 255 and
    // four bytes), and for each key where it starts there and where its value
    // starts in the file.
    struct Scanned
    {
        struct Entry
        {
            uint32_t keyStart;
            // From the dictionary's start.
            uint32_t valueOffset;
        };
        std::string keys;
        std::vector<Entry> entries;

        bool AddKey(const std::string& fileForm, uint32_t valueOffset);
        // The key of entry: its bytes, their count to length.
        const char* KeyOf(const Entry& entry, size_t& length) const;
        // Sorts the entries by key; of equal keys the last one read stays.
        void SortKeys();
    };
    // Keeps the sorted keys of scanned, each sharing what it can with the one before.
    bool Pack(const Scanned& scanned);
    // The position of key among the sorted keys; -1 when it is none of them.
    int64_t IndexOf(const char* key, size_t length) const;
    // Whether block_ holds the bytes from start up to end (positions in in).
    bool Holds(int64_t start, int64_t end) const;
    // A reader at valueStart: of block_, read anew from in there when the
    // value's bytes up to valueEnd fit in it, else in itself.
    Load& ReaderOf(Load& in, int64_t valueStart, int64_t valueEnd);

    // Sorted keys share their first bytes mostly: the keys in order, in buckets of
    // kBucketSize, each as the count of bytes it shares with the key before it in
    // its bucket (none for a bucket's first), the count of the rest, and the rest;
    // counts in groups of seven bits. A million keys of eight bytes take 3 MB.
    static constexpr size_t kBucketSize = 16;
    std::string keys_;
    // Where each bucket starts in keys_.
    std::vector<uint32_t> buckets_;
    // Where each key's value starts, from the dictionary's start, in key order.
    std::vector<uint32_t> valueOffsets_;
    int64_t start_ = 0;
    int64_t scanEnd_ = 0;
    // Where the closing ">>" starts, from the dictionary's start.
    uint32_t end_ = 0;
    // The bytes read last, from blockStart_ on: look-ups of keys that stand
    // near one another in the file read it once, and a small dictionary is
    // held whole from its scan on.
    std::unique_ptr<unsigned char[]> block_;
    int64_t blockStart_ = 0;
    size_t blockLength_ = 0;
    size_t blockCapacity_ = 0;
    // Reads block_, opened at the first look-up in it.
    std::unique_ptr<StrLoad> blockLoad_;
};
