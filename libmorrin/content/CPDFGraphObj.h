// Content-stream elements, their owning lists and the writer that turns a list into content text.
#pragma once

#include <cstdint>
#include <memory>

#include "base/TempList.h"

class CPDFException;
class CPDFObject;
class CPDFResDict;
class CPDFStream;
class Store;

// Receives the elements of a list replayed with Execute: one call per operator.
class CPDFContentHandler
{
public:
    virtual ~CPDFContentHandler() = default;
    // operands[0] is the first operand as written in the content.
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

    ~CPDFGraphOp() override;

    // The operands in order, the mnemonic alone without any; then the store check.
    void Serialize(Store& out) const override;
    void Execute(void* context, CPDFResDict* resources, CPDFContentHandler& handler) const override;

    int32_t GetCode() const { return code_; }
    const char* GetMnemonic() const { return mnemonic_; }
    CPDFObject* GetOperand(int index) const;
    int GetOperandCount() const;

    // Deletes the current operands, then stores code, mnemonic (at most 3
    // bytes kept) and the operands given (at most kMaxOperands taken).
    void SetOperator(int32_t code, const char* mnemonic, std::unique_ptr<CPDFObject>* operands = nullptr,
                     int count = 0);

protected:
    // className names the family in write errors.
    CPDFGraphOp(uint32_t kind, const char* kindName, const char* className);

private:
    void DeleteOperands();

    const char* className_;
    CPDFObject* operands_[kMaxOperands] = {};
    int32_t code_ = -1;
    char mnemonic_[4] = {};
};

// The page-description operators; only the graphics-state ones are built here.
class CPDFPageDescOp : public CPDFGraphOp
{
public:
    enum Code : int32_t { k_q = 0, k_Q = 1, k_cm = 2 };

    CPDFPageDescOp();
    uint32_t GetCategory() const override;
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

private:
    static void DeleteElement(CPDFGraphObj** element);
};

// The content of one content stream, built through the builders.
class CPDFGraphObjs : public CPDFGraphObjList
{
public:
    CPDFGraphObjs() = default;
    ~CPDFGraphObjs() override;

    CPDFGraphObjs& Add_q();
    CPDFGraphObjs& Add_Q();
    CPDFGraphObjs& Add_cm(float a, float b, float c, float d, float e, float f);

    // Replaces the stream's data by the list's text, with no filter. On
    // failure the stream is left empty and unfiltered, the failure copied to
    // error when given; never throws (but for allocation failures).
    bool UpdateContents(CPDFException* error, CPDFStream& stream) const;

private:
    CPDFGraphObjs& Append(std::unique_ptr<CPDFGraphObj> element);
};
