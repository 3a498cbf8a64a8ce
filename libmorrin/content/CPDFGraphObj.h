// Content-stream elements: the element base, the operator base, the owning
// lists, the content-object base and the content list CPDFGraphObjs (builders
// in CPDFGraphObjsBuild.cpp, parser and stream storage in CPDFGraphObjsParse.cpp).
#pragma once

#include <cstdint>
#include <memory>

#include "base/Limits.h"
#include "base/TempList.h"

class CPDFDoc;
class CPDFException;
class CPDFExtObj;
class CPDFMatrix;
class CPDFNumber;
class CPDFObject;
class CPDFOpStack;
class CPDFPageDescOp;
class CPDFPathObj;
class CPDFResDict;
class CPDFStream;
class CPDFTextObj;
class Load;
class Store;

// Receives the elements of a list replayed with Execute: one call per operator.
class CPDFContentHandler
{
public:
    virtual ~CPDFContentHandler() = default;
    // operands[0] is the first operand as written in the content; an in-line
    // image's ID hands over its image as the one operand.
    virtual void Operator(void* context, CPDFResDict* resources, const char* mnemonic,
                          CPDFObject* const* operands, int count) = 0;
};

// One element of a content list: an operator with its operands, or a content
// object grouping operators.
class CPDFGraphObj
{
public:
    // The element's class; exactly one bit.
    enum Kind : uint32_t {
        kPageDescOp = 1,
        kPathOp = 2,
        kTextOp = 4,
        kShOp = 8,
        kExtOp = 16,
        kILImageOp = 32,
        kPathObj = 64,
        kTextObj = 128,
        kExtObj = 512,
    };

    CPDFGraphObj(const CPDFGraphObj&) = delete;
    CPDFGraphObj& operator=(const CPDFGraphObj&) = delete;

    // Writes the element as content text; throws CPDFException code 1 when
    // the store reports an error.
    virtual void Serialize(Store& out) const = 0;
    virtual ~CPDFGraphObj() = 0;
    virtual void Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const = 0;
    // The operator-category bit; 0 for content objects and unset operators.
    virtual uint32_t GetCategory() const { return 0; }

    uint32_t GetKind() const { return kind_; }
    const char* GetKindName() const { return kindName_; }

protected:
    CPDFGraphObj(uint32_t kind, const char* kindName) : kind_(kind), kindName_(kindName) {}

private:
    uint32_t kind_;
    const char* kindName_;
};

// An operator element: up to six owned operands, the operator code (-1
// while unset) and its keyword.
class CPDFGraphOp : public CPDFGraphObj
{
public:
    static constexpr int kMaxOperands = 6;
    // Room for a keyword of three bytes and its zero byte.
    static constexpr int kMnemonicSize = 4;

    ~CPDFGraphOp() override;

    // The operands in order, the mnemonic alone without any; then the store check.
    void Serialize(Store& out) const override;
    void Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const override;

    int32_t GetCode() const { return code_; }
    const char* GetMnemonic() const { return mnemonic_; }
    // Slot index (0 is the first operand); null for an empty slot.
    CPDFObject* GetOperand(int index) const;
    int GetOperandCount() const;

    // Deletes the operands, clears every slot, unsets the code and empties the mnemonic.
    void ClearOperands();
    // Clears the element, then stores code, mnemonic (at most 3 bytes kept)
    // and the operands given into the first slots.
    void SetOperator(int32_t code, const char* mnemonic, std::unique_ptr<CPDFObject>* operands = nullptr,
                     int count = 0);
    // Stores value in slot index (0 to 5), deleting what stood there.
    void SetOperand(int index, std::unique_ptr<CPDFObject> value);
    // SetOperator with count numbers made from values (at most six kept).
    void SetNumberOperator(int32_t code, const char* mnemonic, const float* values, int count);

    // A number made by the library: the float and, as its integer part, the
    // float truncated toward zero.
    static std::unique_ptr<CPDFNumber> MakeNumber(float value);

protected:
    // className names the family in write errors.
    CPDFGraphOp(uint32_t kind, const char* kindName, const char* className);

    const char* GetClassName() const { return className_; }
    // Operand writers: the slot's value alone, or a space and then the value;
    // nothing for an empty slot.
    void WriteOperand(Store& out, int index) const;
    void WriteSpaced(Store& out, int index) const;
    // Slots first to last (inclusive), one space between, then a space and the mnemonic.
    void WriteOperandsAndMnemonic(Store& out, int first, int last) const;
    // Throws code 1 with the store's error text when the store has an error.
    void CheckStore(Store& out) const;

private:
    const char* className_;
    std::unique_ptr<CPDFObject> operands_[kMaxOperands];
    int32_t code_ = -1;
    char mnemonic_[kMnemonicSize] = {};
};

// The owning list of elements: emptying or destroying it deletes them.
class CPDFGraphObjList : public TempList<CPDFGraphObj*>
{
public:
    CPDFGraphObjList();
    ~CPDFGraphObjList() override = 0;

    // The elements joined by one space; nothing before the first or after the last.
    virtual void Serialize(Store& out) const;
    virtual void Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const;

protected:
    // Appends element (owned by the list from then on); returns it.
    CPDFGraphObj* Append(std::unique_ptr<CPDFGraphObj> element);

private:
    static void DeleteElement(CPDFGraphObj** element);
};

// A content object: an element that is itself a list of operators, written
// as its children joined by one space, category 0.
class CPDFContentObj : public CPDFGraphObj, public CPDFGraphObjList
{
public:
    ~CPDFContentObj() override;

    void Serialize(Store& out) const override;
    void Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const override;

protected:
    CPDFContentObj(uint32_t kind, const char* kindName) : CPDFGraphObj(kind, kindName) {}
};

// The content of one content stream or default-appearance string.
class CPDFGraphObjs : public CPDFGraphObjList
{
public:
    // Limits against hostile content: operands waiting on the stack, and how
    // deep q/Q, BT/ET and marked content (BMC, BDC / EMC) may nest. Arrays and
    // dictionaries among the operands nest at most CPDFObject::kMaxNesting deep.
    static constexpr int kMaxStackedOperands = Limits::kStackedOperands;
    static constexpr int kMaxBracketNesting = Limits::kBracketNesting;

    CPDFGraphObjs() = default;
    ~CPDFGraphObjs() override;

    // ---- builders (CPDFGraphObjsBuild.cpp): each appends one element
    CPDFPathObj* AddPathObj();
    CPDFTextObj* AddTextObj();
    // A new external object painting the XObject resource name.
    CPDFExtObj* AddExtObj(const char* name);
    CPDFGraphObjs& Add_q();
    CPDFGraphObjs& Add_Q();
    CPDFGraphObjs& Add_cm(float a, float b, float c, float d, float e, float f);
    CPDFGraphObjs& Add_cmFromArray(const float* values);
    CPDFGraphObjs& Add_cmFromMatrix(const CPDFMatrix& matrix);
    CPDFGraphObjs& Add_cmTranslate(float tx, float ty);
    CPDFGraphObjs& Add_i(float flatness);
    // Line cap and line join are always 0 (butt cap, miter join).
    CPDFGraphObjs& Add_J();
    CPDFGraphObjs& Add_d(float phase, const float* lengths, int count);
    CPDFGraphObjs& Add_j();
    CPDFGraphObjs& Add_w(float width);
    CPDFGraphObjs& Add_M(float miterLimit);
    CPDFGraphObjs& Add_gs(const char* name);
    CPDFGraphObjs& Add_g(float gray);
    CPDFGraphObjs& Add_G(float gray);
    CPDFGraphObjs& Add_rg(float r, float g, float b);
    CPDFGraphObjs& Add_RG(float r, float g, float b);
    // /Tx BMC.
    CPDFGraphObjs& Add_BMC();
    CPDFGraphObjs& Add_EMC();

    // ---- reading and storing (CPDFGraphObjsParse.cpp)

    // Parses the text from in's position to its end and appends the
    // elements; true at the end, throws CPDFException on the first error
    // (the elements before it stay). doc is handed to the value reader.
    bool Parse(Load& in, CPDFDoc* doc);
    // Empties the list and parses the decoded data of stream; the stream is
    // not changed. True, or throws.
    bool ParseContents(const CPDFStream& stream);
    // Replaces the stream's data by the list's text, with no filter. On
    // failure the stream is left empty and unfiltered, the failure copied to
    // error when given; never throws (but for allocation failures).
    bool UpdateContents(CPDFException* error, CPDFStream& stream) const;

private:
    CPDFGraphObjs& AppendOp(std::unique_ptr<CPDFPageDescOp> op);
    // Reads an operator keyword and offers it to the factories; null (the
    // input moved back to the keyword) when no factory takes it.
    std::unique_ptr<CPDFGraphObj> ParseOperator(Load& in, CPDFOpStack& stack);
};
