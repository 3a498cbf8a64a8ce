// CPDFArray: the owning PDF array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "object/CPDFObject.h"

// Elements are owned atoms: direct objects or references to objects of a
// document. Getters return borrowed pointers. Each element is one 64-bit
// word: an owned atom, or a reference, a plain integer (see
// CPDFNumber::IsPlainInteger) or a plain real of few enough decimal digits
// (CPDFNumber::IsPlainReal: 0.843, 150.5) packed into the word itself, so
// that a long array of references (a form's Fields, the Kids of a page-tree
// node receiving every page) costs 8 bytes per element, and so do the
// numbers of rectangles, colours, borders and destinations. The array packs what it reads and
// what it copies; an atom stored through SetAtom or PushAtom stays the atom
// its caller may still point to. An array longer than
// kSpillCount keeps its words in paged storage backed by a temporary file;
// a failure of that file makes the call that met it fail (false, null).
class CPDFArray : public CPDFObject
{
public:
    // From this many elements on, the words move to paged storage and stay there.
    static constexpr int kSpillCount = 65536;
    // Serialize ends a line once it reaches this many bytes from the start of its
    // first element.
    static constexpr int kLineLength = 63;

    // Lays out elements as Serialize writes them: "[", the elements one blank apart,
    // CR LF once a line reaches kLineLength bytes from the start of its first element,
    // then "]". References are formatted here and written a few lines at a time; any
    // other element is written straight to the output. With an owner, a write that
    // fails throws as the owner's writes do; without one, the store's error tells.
    class Layout
    {
    public:
        Layout(Store& out, const CPDFArray* owner);
        Layout(const Layout&) = delete;
        Layout& operator=(const Layout&) = delete;

        void Reference(const CPDFObjRef& reference);
        // A whole number the array keeps in its word, formatted here as a reference is.
        void Integer(int32_t value);
        // A number object, formatted here when its text is short; false when the
        // caller writes it as any other element.
        bool Number(const CPDFNumber& number);
        // Any other element: the caller writes it to the output between these two.
        void BeginElement();
        void EndElement();
        // Closes the array and writes what is pending.
        void Finish();

    private:
        // Makes room for an element of up to room bytes and puts the blank before it.
        void Separate(size_t room = CPDFObjRef::kMaxText);
        // Counts an element's bytes to its line, ending the line when it is long enough.
        void Measure(int64_t bytes);
        void Flush();

        Store& out_;
        const CPDFArray* owner_;
        // Room for a blank, the longest short number and a line end.
        char pending_[2 * CPDFNumber::kShortText];
        size_t used_ = 0;
        // The bytes of the current line from its first element; -1 before one.
        int64_t lineBytes_ = -1;
        // Where the element being written by the caller began.
        int64_t elementStart_ = 0;
    };

    CPDFArray();
    CPDFArray(const CPDFArray&) = delete;
    CPDFArray& operator=(const CPDFArray&) = delete;
    ~CPDFArray() override;

    // Null slots (elements of count that hold nothing) are skipped by readers and writers.
    int GetCount() const { return elements_.count; }
    bool IsEmpty() const { return elements_.count == 0; }

    // The element at index; a reference is copied to reference (first reset
    // to -1 -1) and resolved through doc (null without one). Null outside
    // the array.
    CPDFObject* GetObj(CPDFDoc* doc, int index, CPDFObjRef* reference = nullptr) const;
    // The stored atom itself; null outside the array. A packed reference or
    // number becomes an atom of its own here (and in GetObj), which the array
    // keeps from then on.
    CPDFAtom* GetAtom(int index) const;
    // True when the element at index is a reference, which is copied to
    // reference (when given); allocates nothing.
    bool GetRef(int index, CPDFObjRef* reference) const;
    // The number at index (of any number class) for reading, made of nothing:
    // the stored number, or a packed number unpacked into unpacked. Null for
    // any other element and outside the array.
    const CPDFNumber* GetNumber(int index, CPDFNumber& unpacked) const;

    // Replaces the element at index (0 to count - 1, else false), releasing
    // the old one; indirect registers value with doc as for CPDFDict::SetObj.
    bool SetObj(CPDFDoc* doc, int index, std::unique_ptr<CPDFObject> value, bool indirect = false,
                CPDFObjRef* reference = nullptr);
    // Appends (atEnd) or prepends the value, or a reference to it with indirect.
    bool PushObj(CPDFDoc* doc, std::unique_ptr<CPDFObject> value, bool indirect = false,
                 CPDFObjRef* reference = nullptr, bool atEnd = true);
    // Store an atom as it is (a reference stays a reference). The element it replaces goes
    // to displaced when given (null for a packed element, no object of its own), else is freed.
    bool SetAtom(int index, std::unique_ptr<CPDFAtom> value, std::unique_ptr<CPDFAtom>* displaced = nullptr);
    bool PushAtom(std::unique_ptr<CPDFAtom> value, bool atEnd = true);
    // Puts reference in place of the element at index, packed when its numbers fit.
    bool SetRef(int index, const CPDFObjRef& reference);
    bool PushRef(const CPDFObjRef& reference, bool atEnd = true);
    // Appends (atEnd) or prepends a copy of number, packed when it is a plain number that fits.
    bool PushNumber(const CPDFNumber& number, bool atEnd = true);
    // Deletes the element at index (a referenced object is deleted from doc
    // too); the following elements move down.
    void RemoveObj(CPDFDoc* doc, int index);
    // Takes the element out without destroying it; the following elements move down.
    std::unique_ptr<CPDFAtom> TakeAtom(int index);
    void RemoveAll();

    // Exchanges the elements of two arrays; flags, masks and classes stay.
    void SwapElements(CPDFArray& other);

    // "[", the elements separated by spaces with CR LF once a line reaches 63 bytes, "]".
    // Final: a dictionary writes a short array of references and numbers in place, as
    // this does.
    void Serialize(Store& out, const CPDFObjKey& key = CPDFObjKey()) const final;
    // The most bytes PlaceForm writes; 0 for an array it never writes (a long one).
    size_t GetFormRoom() const;
    // Writes the array as Serialize does at text, which has room for GetFormRoom() bytes,
    // when every element is a reference or a number of short text; returns the end, or
    // null for any other array (the bytes at text then count for nothing).
    char* PlaceForm(char* text) const;
    // A deep copy into target (DuplicateTo with all positions); null on failure.
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;
    bool Release(CPDFDoc* doc) override;

    // Every element is a packed number or a direct copyable value that holds no other
    // object (a number, a name, a string): its copy is its Duplicate, with nothing to map.
    bool HoldsPlainValues() const;

    // Copies the elements into target as CPDFDict::DuplicateTo does; a position
    // target has is replaced (kept without allPositions), further ones appended.
    bool DuplicateTo(CPDFArray& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc, bool allPositions) const;

    // Reads "[...]". depth counts the enclosing containers.
    static std::unique_ptr<CPDFArray> SerializeObject(CPDFDoc* doc, Load& in, const CPDFObjKey& key = CPDFObjKey(),
                                                      int depth = 0);
    void Parse(CPDFDoc* doc, Load& in, const CPDFObjKey& key = CPDFObjKey(), int depth = 0);

protected:
    // Every element is a number held in its word, with no object of its own (the usual
    // rectangle, a colour): each is its own copy.
    bool HoldsPlainNumbers() const;
    // Copies such elements into target, empty and not spilled, in one block of their number;
    // false when a copy fails (what was copied before it is stored).
    bool ClonePlainTo(CPDFArray& target, CPDFDoc* targetDoc, CPDFDoc* sourceDoc) const;
    // Copies this array, every word a packed number (HoldsPlainNumbers), into target, empty
    // and not spilled, as one block of words: DuplicateTo's copy of it when the copy walk
    // has room for a level (CPDFCopyScope::HasRoom).
    void CopyPlainNumbersTo(CPDFArray& target) const;

private:
    struct Spill;
    // A plain buffer of words comes from the per-thread lists of small blocks, as
    // the objects do: a row makes and frees its arrays by the dozen. The word
    // before the buffer holds the block's size, so that the array stays as small
    // as before.
    struct WordsFree
    {
        void operator()(uint64_t* words) const noexcept { SmallBlocks::Free(words - 1, static_cast<size_t>(words[-1])); }
    };
    using Words = std::unique_ptr<uint64_t[], WordsFree>;
    // count zeroed words.
    static Words MakeWords(size_t count);
    // count words left as they come, for a caller that fills them all at once.
    static Words MakeUnfilledWords(size_t count);
    // The words: a plain buffer, or the paged storage of a spilled array.
    struct Elements
    {
        Words words;
        int count = 0;
        int capacity = 0;
        std::unique_ptr<Spill> spill;
    };

    uint64_t ReadWord(int index) const;
    void WriteWord(int index, uint64_t word) const;
    // The word at index; false outside the array or when the storage fails. Inline for
    // words side by side, as nearly every array holds them, which cannot fail to be read.
    bool FetchWord(int index, uint64_t& word) const
    {
        word = 0;
        if (index < 0 || index >= elements_.count)
            return false;
        if (elements_.spill)
            return FetchSpilledWord(index, word);
        word = elements_.words[static_cast<size_t>(index)];
        return true;
    }
    // FetchWord's read of spilled words, index being within the array.
    bool FetchSpilledWord(int index, uint64_t& word) const;
    void InsertWord(int index, uint64_t word);
    uint64_t EraseWord(int index);
    void MakeRoom();
    void SpillWords();
    void Adopt(CPDFAtom* atom) const;
    std::unique_ptr<CPDFAtom> Disown(uint64_t word) const;
    bool InsertAtom(int index, std::unique_ptr<CPDFAtom> value);
    bool ReplaceWord(int index, uint64_t word, std::unique_ptr<CPDFAtom> value,
                     std::unique_ptr<CPDFAtom>* displaced = nullptr);
    bool StoreRef(int index, bool insert, const CPDFObjRef& reference);
    // Stores a packed word before index (insert) or in place of the element there.
    bool StorePacked(int index, bool insert, uint64_t word);
    // Appends the words gathered from base on (atoms or packed elements), owned
    // by the array then, and removes them from gathered; a word that finds no room
    // is freed and false returned.
    bool TakeGathered(std::vector<uint64_t>& gathered, size_t base);
    // Gives target, empty and not spilled, this array's flags and room for its count of
    // words, left unfilled; returns that count (the block copies' common start).
    int BeginBlockCopy(CPDFArray& target) const;
    bool StoreOwn(int index, bool insert, std::unique_ptr<CPDFAtom> value);
    void DestroyAll();
    // Deletes the elements' atoms and leaves the words as they are (the destructor's part
    // of DestroyAll: the members free the words).
    void DeleteAtoms() noexcept;
    // Release's walk of every element.
    bool ReleaseElements(CPDFDoc* doc);

    mutable Elements elements_;
};
