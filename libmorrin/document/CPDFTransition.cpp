// Page transitions: recognisers, the factory, loading and copying.
#include "CPDFTransition.h"

#include "object/CPDFName.h"

namespace {

using Recogniser = bool (*)(CPDFDoc*, const CPDFDict&);
using Maker = std::unique_ptr<CPDFTransition> (*)();

// Wraps make_unique in a plain function that returns the base pointer, so the makers of all styles
// share the one type Maker and fit in one table.
template <class Style>
std::unique_ptr<CPDFTransition> Make()
{
    return std::make_unique<Style>();
}

// The factory's order; the base class comes last.
const struct
{
    Recogniser accepts;
    Maker make;
} kStyles[] = {
    {CPDFSplitTrans::Accepts, Make<CPDFSplitTrans>},       {CPDFBlindsTrans::Accepts, Make<CPDFBlindsTrans>},
    {CPDFBoxTrans::Accepts, Make<CPDFBoxTrans>},           {CPDFWipeTrans::Accepts, Make<CPDFWipeTrans>},
    {CPDFDissolveTrans::Accepts, Make<CPDFDissolveTrans>}, {CPDFGlitterTrans::Accepts, Make<CPDFGlitterTrans>},
    {CPDFReplaceTrans::Accepts, Make<CPDFReplaceTrans>},   {CPDFTransition::IsTransition, Make<CPDFTransition>},
};

} // namespace

CPDFTransition::CPDFTransition() : CPDFTransition(kNoTransition, "NoTransition") {}

CPDFTransition::CPDFTransition(uint32_t kind, const char* subtypeName)
    : CPDFDocStruct(kStructId), kind_(kind), subtypeName_(subtypeName)
{
}

CPDFTransition::~CPDFTransition() = default;

bool CPDFTransition::IsTransition(CPDFDoc* doc, const CPDFDict& dict)
{
    CPDFObject* type = dict.GetObj(doc, "Type");
    if (!type)
        return true;
    // A Type that is present but not a name, such as a string, fails here; only a missing Type is
    // forgiven.
    auto* name = ObjectCast<CPDFName>(type, kName);
    return name && name->Is("Trans");
}

bool CPDFTransition::IsStyle(CPDFDoc* doc, const CPDFDict& dict, const char* style)
{
    if (!IsTransition(doc, dict))
        return false;
    auto* name = ObjectCast<CPDFName>(dict.GetObj(doc, "S"), kName);
    return name && name->Is(style);
}

std::unique_ptr<CPDFTransition> CPDFTransition::CreateTransition(CPDFDoc* doc, CPDFDict& dict)
{
    // The base recogniser looks at Type alone, so placed earlier it would take every style's
    // dictionary. With S Fly the seven styles refuse and the last row makes a base object of kind
    // 128; with S R the Replace row answers first.
    for (const auto& style : kStyles) {
        if (!style.accepts(doc, dict))
            continue;
        std::unique_ptr<CPDFTransition> transition = style.make();
        // The first style that accepts is final: when its Load fails no later row is tried, and
        // the caller gets null just as for an unrecognised dictionary.
        if (!transition->Load(doc, dict))
            return nullptr;
        return transition;
    }
    return nullptr;
}

bool CPDFTransition::Load(CPDFDoc* doc, CPDFDict& parsed)
{
    return CPDFTyping::Load(*this, doc, parsed);
}

std::unique_ptr<CPDFTransition> CPDFTransition::NewOfClass() const
{
    return std::make_unique<CPDFTransition>();
}

std::unique_ptr<CPDFObject> CPDFTransition::Duplicate(CPDFDoc* target, CPDFDoc* source) const
{
    // The virtual call picks the class, so a copied Wipe is again a Wipe with its own kind and
    // subtype name.
    std::unique_ptr<CPDFTransition> copy = NewOfClass();
    copy->SetOwner(target);
    if (!CPDFTyping::Guard([&] { return DuplicateTo(*copy, target, source, true); }))
        return nullptr;
    return copy;
}
