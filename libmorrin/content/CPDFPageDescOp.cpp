// The page-description operators: keyword table, factory, writer and setters.
#include "content/CPDFPageDescOp.h"

#include <vector>

#include "base/Store.h"
#include "content/CPDFOpStack.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFException.h"
#include "object/CPDFName.h"

namespace {

// The pop helpers below report this class and method for the underflow and type errors that they
// raise themselves. Errors raised inside the stack's operator>> carry the stack's own names
// instead.
const char kClassName[] = "CPDFPageDescOp";
const char kMethodName[] = "Serialize";

// How the factory takes an operator's operands and how the writer lays them out.
enum class Operands {
    kNone,       // mnemonic alone
    kNoneSpaced, // a space and the mnemonic (EX)
    kNumbers,    // count numbers
    kName,       // one name
    kDash,       // dash array and phase
    kSc,         // 1, 3 or 4 numbers, as many as the stack offers
    kScn,        // every number on the stack, and a name on top
    kProperties, // tag, then a name or a dictionary
};

// One row per operator, found by its code. The same mnemonic is used to match the parser's keyword
// and to set the element's text, and the category values are single bits from 1 to 32.
struct Operator
{
    const char* mnemonic;
    uint32_t category;
    Operands operands;
    // For kNumbers this is how many numbers are popped, and for every layout that reaches the
    // default branch of Serialize it fixes the slots written, 0 to count - 1. The kScn and
    // kProperties rows have branches of their own that do not read it.
    int count;
    // d0 and d1 report an empty stack as their own underflow.
    bool checkEmpty;
};

// The row index is the operator code, so the rows must stay in the order of the Code enumerators:
// k_cm is 2 and row 2 is "cm". The factory stores the index as the code and the setters index by
// enumerator, so a row moved alone would make both produce the wrong operator.
constexpr Operator kOperators[CPDFPageDescOp::kCodeCount] = {
    {"q", 1, Operands::kNone, 0, false},         {"Q", 1, Operands::kNone, 0, false},
    {"cm", 1, Operands::kNumbers, 6, false},     {"i", 2, Operands::kNumbers, 1, false},
    {"J", 2, Operands::kNumbers, 1, false},      {"d", 2, Operands::kDash, 2, false},
    {"j", 2, Operands::kNumbers, 1, false},      {"w", 2, Operands::kNumbers, 1, false},
    {"M", 2, Operands::kNumbers, 1, false},      {"gs", 2, Operands::kName, 1, false},
    {"g", 4, Operands::kNumbers, 1, false},      {"G", 4, Operands::kNumbers, 1, false},
    {"rg", 4, Operands::kNumbers, 3, false},     {"RG", 4, Operands::kNumbers, 3, false},
    {"k", 4, Operands::kNumbers, 4, false},      {"K", 4, Operands::kNumbers, 4, false},
    {"cs", 4, Operands::kName, 1, false},        {"CS", 4, Operands::kName, 1, false},
    {"sc", 4, Operands::kSc, 4, false},          {"SC", 4, Operands::kSc, 4, false},
    {"scn", 4, Operands::kScn, 2, false},        {"SCN", 4, Operands::kScn, 2, false},
    {"ri", 4, Operands::kName, 1, false},        {"BX", 8, Operands::kNone, 0, false},
    {"EX", 8, Operands::kNoneSpaced, 0, false},  {"BMC", 16, Operands::kName, 1, false},
    {"BDC", 16, Operands::kProperties, 3, false}, {"EMC", 16, Operands::kNone, 0, false},
    {"MP", 16, Operands::kName, 1, false},       {"DP", 16, Operands::kProperties, 3, false},
    {"d0", 32, Operands::kNumbers, 2, true},     {"d1", 32, Operands::kNumbers, 6, true},
};

// The range check catches code -1 of an unset element, for which GetCategory then gives 0 and
// Serialize writes no text.
const Operator* FindOperator(int32_t code)
{
    return code >= 0 && code < CPDFPageDescOp::kCodeCount ? &kOperators[code] : nullptr;
}

// The comparison is case-sensitive, as the operators need: "g" packs to 0x67 and "G" to 0x47. An
// empty or overlong keyword packs to 0, which matches no row and so gives -1.
int32_t CodeOf(uint32_t packedCode)
{
    for (int32_t code = 0; code < CPDFPageDescOp::kCodeCount; ++code)
        if (PackOperatorCode(kOperators[code].mnemonic) == packedCode)
            return code;
    return -1;
}

// The top of the stack is the operand written last, so the slots are filled from the highest down.
// For "1 0 0.5 rg" slot 2 takes 0.5, then slot 1 takes 0 and slot 0 takes 1. Operands deeper than
// count stay on the stack.
void PopNumbers(CPDFPageDescOp& op, CPDFOpStack& stack, int count)
{
    for (int slot = count - 1; slot >= 0; --slot) {
        std::unique_ptr<CPDFNumber> number;
        stack >> number;
        op.SetOperand(slot, std::move(number));
    }
}

// sc and SC: four numbers when the stack holds four or more, else three or one.
void PopSc(CPDFPageDescOp& op, CPDFOpStack& stack)
{
    // The count covers operands of any type, so a wrong type shows up only when it is popped. Two
    // operands fit none of the accepted counts and are refused before anything is taken.
    int available = stack.GetCount();
    if (available == 0 || available == 2)
        CPDFOpStack::ThrowUnderflow(kClassName, kMethodName);
    // With five operands the upper four are taken and the bottom one stays.
    PopNumbers(op, stack, available >= 4 ? 4 : available);
}

// scn and SCN: an optional pattern name on top, then every operand on the
// stack as the components, kept in their written order.
void PopScn(CPDFPageDescOp& op, CPDFOpStack& stack)
{
    const CPDFObject* top = stack.Top();
    if (!top)
        CPDFOpStack::ThrowUnderflow(kClassName, kMethodName);
    // The name is optional and goes to slot 1, while slot 0 is kept for the component array. For a
    // name alone, that array is simply empty.
    if (top->GetType() == CPDFObject::kName)
        op.SetOperand(1, stack.PopTop());
    else if (top->GetType() != CPDFObject::kNumber)
        CPDFOpStack::ThrowTypecheck(kClassName, kMethodName, *top, ReadFault::kColorOperand);
    std::vector<std::unique_ptr<CPDFNumber>> components;
    // This drains the whole stack, so an operand left over from earlier counts as a component, and
    // one that is not a number makes the pop throw.
    while (!stack.IsEmpty()) {
        components.emplace_back();
        stack >> components.back();
    }
    auto array = std::make_unique<CPDFArray>();
    // The pops delivered the components last first, so they are added from the back of the vector.
    // For "0.1 0.2 scn" the vector holds 0.2, 0.1 and the array becomes 0.1, 0.2.
    for (auto component = components.rbegin(); component != components.rend(); ++component)
        if (!array->PushAtom(std::move(*component)))
            ThrowInternal(kClassName, kMethodName, "CPDFArray::Push_Front()");
    op.SetOperand(0, std::move(array));
}

// BDC and DP: a properties name or an in-line dictionary on top, then the tag.
void PopProperties(CPDFPageDescOp& op, CPDFOpStack& stack)
{
    const CPDFObject* top = stack.Top();
    if (!top)
        CPDFOpStack::ThrowUnderflow(kClassName, kMethodName);
    // The slot records which form was read: 1 for a name, 2 for a dictionary. One of them is
    // filled here, and Serialize picks the operand to write by looking at which is set.
    if (top->GetType() == CPDFObject::kName)
        op.SetOperand(1, stack.PopTop());
    else if (top->GetType() == CPDFObject::kDictionary)
        op.SetOperand(2, stack.PopTop());
    else
        CPDFOpStack::ThrowTypecheck(kClassName, kMethodName, *top, ReadFault::kPropertiesOperand);
    std::unique_ptr<CPDFName> tag;
    stack >> tag;
    op.SetOperand(0, std::move(tag));
}

void PopOperands(CPDFPageDescOp& op, const Operator& info, CPDFOpStack& stack)
{
    // This catches only a completely empty stack. If d0 finds one number instead of two, the
    // second pop raises the stack's own underflow.
    if (info.checkEmpty && stack.IsEmpty())
        CPDFOpStack::ThrowUnderflow(kClassName, kMethodName);
    switch (info.operands) {
    case Operands::kNone:
    case Operands::kNoneSpaced:
        return;
    case Operands::kNumbers:
        return PopNumbers(op, stack, info.count);
    case Operands::kName: {
        std::unique_ptr<CPDFName> name;
        stack >> name;
        return op.SetOperand(0, std::move(name));
    }
    case Operands::kDash: {
        // In "[3 2] 0 d" the phase is pushed after the array, so it must come off first, although
        // it belongs in slot 1.
        std::unique_ptr<CPDFNumber> phase;
        stack >> phase;
        op.SetOperand(1, std::move(phase));
        std::unique_ptr<CPDFArray> dashes;
        stack >> dashes;
        return op.SetOperand(0, std::move(dashes));
    }
    case Operands::kSc:
        return PopSc(op, stack);
    case Operands::kScn:
        return PopScn(op, stack);
    case Operands::kProperties:
        return PopProperties(op, stack);
    }
}

} // namespace

CPDFPageDescOp::CPDFPageDescOp() : CPDFGraphOp(kPageDescOp, "Page-Description Operator", kClassName) {}

// The keyword is resolved before the stack is touched, so on null the caller can offer the same
// operands to another factory. The operator is set before the operands are popped, because setting
// it clears the element and would drop any already stored. Operands popped before an error are not
// put back.
std::unique_ptr<CPDFPageDescOp> CPDFPageDescOp::CreateFromStack(CPDFOpStack& stack, uint32_t packedCode)
{
    int32_t code = CodeOf(packedCode);
    if (code < 0)
        return nullptr;
    auto op = std::make_unique<CPDFPageDescOp>();
    op->SetOperator(code, kOperators[code].mnemonic);
    PopOperands(*op, kOperators[code], stack);
    return op;
}

uint32_t CPDFPageDescOp::GetCategory() const
{
    const Operator* info = FindOperator(GetCode());
    return info ? info->category : 0;
}

void CPDFPageDescOp::Serialize(Store& out) const
{
    const Operator* info = FindOperator(GetCode());
    if (!info)
        return CheckStore(out);
    switch (info->operands) {
    case Operands::kNone:
        out.InsertString(GetMnemonic());
        break;
    case Operands::kNoneSpaced:
        out.InsertChar(' ');
        out.InsertString(GetMnemonic());
        break;
    case Operands::kScn:
        // Each component is followed by its own space, then comes the name if there is one, giving
        // for example "0.1 0.2 /P1 scn". If slot 0 holds no array, the components are left out.
        if (const auto* components = ObjectCast<CPDFArray>(GetOperand(0), CPDFObject::kArray)) {
            // Without a document a reference resolves to nothing: only direct components are written.
            for (int i = 0; i < components->GetCount(); ++i) {
                const CPDFObject* component = components->GetObj(nullptr, i);
                if (!component)
                    continue;
                component->Serialize(out);
                out.InsertChar(' ');
            }
        }
        if (GetOperand(1)) {
            WriteOperand(out, 1);
            out.InsertChar(' ');
        }
        out.InsertString(GetMnemonic());
        break;
    case Operands::kProperties:
        WriteOperand(out, 0);
        out.InsertChar(' ');
        if (GetOperand(1) || GetOperand(2)) {
            // A name takes precedence should both slots be set. With neither, only the tag and the
            // mnemonic are written.
            WriteOperand(out, GetOperand(1) ? 1 : 2);
            out.InsertChar(' ');
        }
        out.InsertString(GetMnemonic());
        break;
    // This serves kNumbers, kName, kDash and kSc, whose operands lie in slot order. For sc the
    // range is 0 to 3 even if the factory stored only one or three numbers.
    default:
        WriteOperandsAndMnemonic(out, 0, info->count - 1);
        break;
    }
    CheckStore(out);
}

// ---- setters

void CPDFPageDescOp::SetNumbers(Code code, const float* values, int count)
{
    SetNumberOperator(code, kOperators[code].mnemonic, values, count);
}

// The element is left without operands whatever the code, so this suits only operators that take
// none.
void CPDFPageDescOp::SetBare(Code code)
{
    SetOperator(code, kOperators[code].mnemonic);
}

void CPDFPageDescOp::Set_cm(float a, float b, float c, float d, float e, float f)
{
    const float values[] = {a, b, c, d, e, f};
    SetNumbers(k_cm, values, 6);
}

void CPDFPageDescOp::Set_i(float flatness)
{
    SetNumbers(k_i, &flatness, 1);
}

void CPDFPageDescOp::Set_J()
{
    const float butt = 0;
    SetNumbers(k_J, &butt, 1);
}

// Null lengths or a count of 0 leave the array empty, which in PDF means a solid line.
void CPDFPageDescOp::Set_d(float phase, const float* lengths, int count)
{
    auto dashes = std::make_unique<CPDFArray>();
    for (int i = 0; lengths && i < count; ++i)
        dashes->PushAtom(MakeNumber(lengths[i]));
    // The array goes in slot 0 and the phase in slot 1, the same layout that the factory builds,
    // so that one writer branch serves both.
    std::unique_ptr<CPDFObject> operands[] = {std::move(dashes), MakeNumber(phase)};
    SetOperator(k_d, kOperators[k_d].mnemonic, operands, 2);
}

void CPDFPageDescOp::Set_j()
{
    const float miter = 0;
    SetNumbers(k_j, &miter, 1);
}

void CPDFPageDescOp::Set_w(float width)
{
    SetNumbers(k_w, &width, 1);
}

void CPDFPageDescOp::Set_M(float miterLimit)
{
    SetNumbers(k_M, &miterLimit, 1);
}

// The name has to be a key in the ExtGState resources of the content that uses it; it is not
// checked here.
void CPDFPageDescOp::Set_gs(const char* name)
{
    std::unique_ptr<CPDFObject> operands[] = {std::make_unique<CPDFName>(name)};
    SetOperator(k_gs, kOperators[k_gs].mnemonic, operands, 1);
}

// In PDF the lower-case colour operators (g, rg, k) set the fill colour and the upper-case ones
// (G, RG, K) the stroke colour.
void CPDFPageDescOp::Set_g(float gray)
{
    SetNumbers(k_g, &gray, 1);
}

void CPDFPageDescOp::Set_G(float gray)
{
    SetNumbers(k_G, &gray, 1);
}

void CPDFPageDescOp::Set_rg(float r, float g, float b)
{
    const float values[] = {r, g, b};
    SetNumbers(k_rg, values, 3);
}

void CPDFPageDescOp::Set_RG(float r, float g, float b)
{
    const float values[] = {r, g, b};
    SetNumbers(k_RG, values, 3);
}

void CPDFPageDescOp::Set_k(float c, float m, float y, float k)
{
    const float values[] = {c, m, y, k};
    SetNumbers(k_k, values, 4);
}

void CPDFPageDescOp::Set_K(float c, float m, float y, float k)
{
    const float values[] = {c, m, y, k};
    SetNumbers(k_K, values, 4);
}

// Tx is the tag that PDF form fields use around the variable text of their appearance. The
// sequence stays open until an EMC, which SetBare can make.
void CPDFPageDescOp::Set_BMC()
{
    std::unique_ptr<CPDFObject> operands[] = {std::make_unique<CPDFName>("Tx")};
    SetOperator(k_BMC, kOperators[k_BMC].mnemonic, operands, 1);
}
