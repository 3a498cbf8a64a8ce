// The text operators: keyword table, factory, writer and setters.
#include "content/CPDFTextOp.h"

#include "base/Store.h"
#include "base/TempString.h"
#include "content/CPDFOpStack.h"
#include "object/CPDFArray.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

namespace {

// How the factory pops an operator's operands and how the writer lays them out.
enum class Operands {
    kNone,    // mnemonic alone
    kNumbers, // count numbers
    kFont,    // name and size
    kString,  // one string
    kQuote,   // aw, ac, string and the own-form flag
    kShow,    // array and the next-line flag
};

// One row of the operator table. PopOperands reads count for kNumbers only, but the writer's
// default branch also uses it for kFont and kString, where it must cover every slot: 2 for Tf, 1
// for Tj.
struct Operator
{
    const char* mnemonic;
    uint32_t category;
    Operands operands;
    int count;
};

// Indexed by CPDFTextOp::Code, so the rows must keep the order of that enum: k_Tm is 11 and row 11
// is Tm. A row out of place would give an operator another one's mnemonic and operands.
constexpr Operator kOperators[CPDFTextOp::kCodeCount] = {
    {"BT", 512, Operands::kNone, 0},      {"ET", 512, Operands::kNone, 0},
    {"Tc", 1024, Operands::kNumbers, 1},  {"Tw", 1024, Operands::kNumbers, 1},
    {"Tz", 1024, Operands::kNumbers, 1},  {"TL", 1024, Operands::kNumbers, 1},
    {"Tf", 1024, Operands::kFont, 2},     {"Tr", 1024, Operands::kNumbers, 1},
    {"Ts", 1024, Operands::kNumbers, 1},  {"Td", 2048, Operands::kNumbers, 2},
    {"TD", 2048, Operands::kNumbers, 2},  {"Tm", 2048, Operands::kNumbers, 6},
    {"T*", 2048, Operands::kNone, 0},     {"Tj", 4096, Operands::kString, 1},
    {"'", 4096, Operands::kString, 1},    {"\"", 4096, Operands::kQuote, 3},
    {"TJ", 4096, Operands::kShow, 1},
};

const Operator* FindOperator(int32_t code)
{
    // An unset element has code -1; it gets null here instead of a row.
    return code >= 0 && code < CPDFTextOp::kCodeCount ? &kOperators[code] : nullptr;
}

// Turns the stack's >> into an expression whose result can go straight into SetOperand; T names
// the operand type wanted.
template <class T>
std::unique_ptr<T> Pop(CPDFOpStack& stack)
{
    std::unique_ptr<T> value;
    stack >> value;
    return value;
}

// The stack yields the last operand first, so the slots are filled from the highest down: for Tm
// six pops fill slots 5 to 0, which leaves the first number in slot 0. Popping in another order
// would swap operands.
void PopOperands(CPDFTextOp& op, const Operator& info, CPDFOpStack& stack)
{
    switch (info.operands) {
    case Operands::kNone:
        return;
    case Operands::kNumbers:
        for (int slot = info.count - 1; slot >= 0; --slot)
            op.SetOperand(slot, Pop<CPDFNumber>(stack));
        return;
    case Operands::kFont:
        op.SetOperand(1, Pop<CPDFNumber>(stack));
        op.SetOperand(0, Pop<CPDFName>(stack));
        return;
    case Operands::kString:
        op.SetOperand(0, Pop<CPDFString>(stack));
        return;
    case Operands::kQuote:
        op.SetOperand(2, Pop<CPDFString>(stack));
        op.SetOperand(1, Pop<CPDFNumber>(stack));
        op.SetOperand(0, Pop<CPDFNumber>(stack));
        // The flag is not popped, because it is no operand in the content stream. Slot 3 counts
        // from zero, so it is the fourth slot. A parsed operator starts in its own form.
        op.SetOperand(3, std::make_unique<CPDFBool>(true));
        return;
    case Operands::kShow:
        op.SetOperand(0, Pop<CPDFArray>(stack));
        op.SetOperand(1, std::make_unique<CPDFBool>(false));
        return;
    }
}

} // namespace

CPDFTextOp::CPDFTextOp() : CPDFGraphOp(kTextOp, "Text Operator", "CPDFTextOp") {}

std::unique_ptr<CPDFTextOp> CPDFTextOp::CreateFromStack(CPDFOpStack& stack, uint32_t packedCode)
{
    for (int32_t code = 0; code < kCodeCount; ++code) {
        const Operator& info = kOperators[code];
        if (PackOperatorCode(info.mnemonic) != packedCode)
            continue;
        auto op = std::make_unique<CPDFTextOp>();
        // Comes before PopOperands, since this same call is what clears the element in SetBare.
        op->SetOperator(code, info.mnemonic);
        PopOperands(*op, info, stack);
        return op;
    }
    return nullptr;
}

uint32_t CPDFTextOp::GetCategory() const
{
    const Operator* info = FindOperator(GetCode());
    return info ? info->category : 0;
}

bool CPDFTextOp::GetFlag(int slot, bool absent) const
{
    // A slot that yields no boolean reads as absent, so an operator without its flag is written in
    // the default form.
    const auto* flag = ObjectCast<CPDFBool>(GetOperand(slot), CPDFObject::kBool);
    return flag ? flag->GetValue() : absent;
}

void CPDFTextOp::Serialize(Store& out) const
{
    const Operator* info = FindOperator(GetCode());
    // An unset element writes nothing, yet the store is still checked.
    if (!info)
        return CheckStore(out);
    switch (info->operands) {
    case Operands::kNone:
        out.InsertString(GetMnemonic());
        break;
    case Operands::kQuote:
        if (GetFlag(3, true)) {
            WriteOperandsAndMnemonic(out, 0, 2);
            break;
        }
        // Without its own form: the same effect in three operators.
        WriteOperand(out, 0);
        // With operands 2, 1 and (Hi) the result is 2 Tw 1 Tc (Hi) '. Both spacings must precede
        // the apostrophe, which shows the string with the values in force at that moment.
        out.InsertString(" Tw ");
        WriteOperand(out, 1);
        out.InsertString(" Tc ");
        WriteOperand(out, 2);
        out.InsertString(" '");
        break;
    case Operands::kShow:
        // TJ does not move to the next line by itself, so T* has to come first. Only slot 0 is
        // written as an operand below, which keeps the flag in slot 1 out of the output.
        if (GetFlag(1, false))
            out.InsertString("T* ");
        WriteOperandsAndMnemonic(out, 0, 0);
        break;
    default:
        // Covers numbers, font and string: Tf has count 2, so slots 0 and 1 are written before the
        // mnemonic.
        WriteOperandsAndMnemonic(out, 0, info->count - 1);
        break;
    }
    CheckStore(out);
}

// ---- setters

void CPDFTextOp::SetNumbers(Code code, const float* values, int count)
{
    // The table is indexed directly, so code must name an operator, which kCodeCount does not. The
    // count passed must equal the row's, because Serialize goes by the row.
    SetNumberOperator(code, kOperators[code].mnemonic, values, count);
}

void CPDFTextOp::SetString(Code code, const TempString& bytes)
{
    // The length goes along with the text, so the end of the string need not be found from a zero
    // byte.
    std::unique_ptr<CPDFObject> operands[] = {CPDFString::CreateFromTempString(bytes.GetText(), bytes.GetLength())};
    SetOperator(code, kOperators[code].mnemonic, operands, 1);
}

void CPDFTextOp::SetBare(Code code)
{
    SetOperator(code, kOperators[code].mnemonic);
}

void CPDFTextOp::Set_TL(float leading)
{
    SetNumbers(k_TL, &leading, 1);
}

void CPDFTextOp::Set_Tf(const char* fontName, float size)
{
    // Name in slot 0 and size in slot 1, the same layout PopOperands gives a parsed Tf.
    std::unique_ptr<CPDFObject> operands[] = {std::make_unique<CPDFName>(fontName), MakeNumber(size)};
    SetOperator(k_Tf, kOperators[k_Tf].mnemonic, operands, 2);
}

void CPDFTextOp::Set_Tr(int mode)
{
    // The mode is built as an integer rather than sent through SetNumbers, which takes floats.
    std::unique_ptr<CPDFObject> operands[] = {std::make_unique<CPDFNumber>(static_cast<int32_t>(mode))};
    SetOperator(k_Tr, kOperators[k_Tr].mnemonic, operands, 1);
}

void CPDFTextOp::Set_Td(float tx, float ty)
{
    const float values[] = {tx, ty};
    SetNumbers(k_Td, values, 2);
}

void CPDFTextOp::Set_Tm(float a, float b, float c, float d, float e, float f)
{
    const float values[] = {a, b, c, d, e, f};
    SetNumbers(k_Tm, values, 6);
}

void CPDFTextOp::Set_Tj(const TempString& bytes)
{
    SetString(k_Tj, bytes);
}

void CPDFTextOp::Set_Apostrophe(const TempString& bytes)
{
    SetString(k_Apostrophe, bytes);
}
