// CPDFOpStack: the content parser's operand stack with its typed pops.
#pragma once

#include <cstdint>
#include <memory>

#include "base/TempList.h"
#include "object/CPDFException.h"

class CPDFArray;
class CPDFName;
class CPDFNumber;
class CPDFObject;
class CPDFString;

// The 32-bit code of an operator keyword: its bytes from the most significant
// end, each taken as a signed character ("re" is 0x7265). A keyword longer
// than 4 bytes packs to 0, which names no operator.
constexpr uint32_t PackOperatorCode(const char* keyword)
{
    uint32_t code = 0;
    int length = 0;
    for (; keyword[length] != 0; ++length) {
        if (length == 4)
            return 0;
        code = (code << 8) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(keyword[length])));
    }
    return code;
}

// Operands are pushed at the tail; a pop takes the tail (the operand pushed
// last) and hands it over with its ownership. Operands still held when the
// stack is destroyed are deleted.
//
// A typed pop compares the top operand's whole type mask: only the numbers
// that the reader builds (mask 2) are numbers here. Its errors are code 4,
// class "CPDFOpStack", method "operator>>": "stackunderflow" on an empty
// stack, "typecheck: %s" with the top's type name, which then stays; each
// goes on to say in words what was found and what belongs there.
class CPDFOpStack : public TempList<CPDFObject*>
{
public:
    CPDFOpStack();
    ~CPDFOpStack() override;

    void Push(std::unique_ptr<CPDFObject> operand);
    // The top operand, still owned by the stack; null when empty.
    CPDFObject* Top() const;
    // The bottom operand (pushed first), still owned; null when empty.
    CPDFObject* Bottom() const;
    // Takes the top (bottom) operand whatever its type; null when empty.
    std::unique_ptr<CPDFObject> PopTop();
    std::unique_ptr<CPDFObject> PopBottom();

    CPDFOpStack& operator>>(std::unique_ptr<CPDFNumber>& number);
    CPDFOpStack& operator>>(std::unique_ptr<CPDFString>& string);
    CPDFOpStack& operator>>(std::unique_ptr<CPDFName>& name);
    CPDFOpStack& operator>>(std::unique_ptr<CPDFArray>& array);

    // The pop errors (code 4), for the factories that test the top themselves.
    [[noreturn]] static void ThrowUnderflow(const char* className, const char* methodName);
    // "typecheck: Type" and, in words, the operand found and the one expected.
    [[noreturn]] static void ThrowTypecheck(const char* className, const char* methodName, const CPDFObject& operand,
                                            ReadFault expected);

private:
    // The top operand when its mask is exactly mask; throws otherwise.
    std::unique_ptr<CPDFObject> PopTyped(uint32_t mask);
    static void DeleteOperand(CPDFObject** operand);
};
