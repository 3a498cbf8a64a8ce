// CPDFDoc's document scripts of copied pages: the JavaScript name tree of a template joins
// this document's once, so that the scripts its fields call are defined in the output.
#include "CPDFDoc.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ScopedValue.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFNameTreeNode.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFString.h"

namespace {

constexpr uint32_t kTextTypes = CPDFObject::kString | CPDFObject::kText;

// A tree's entries by the bytes of their names; the order of a name tree's keys.
using Scripts = std::map<std::string, std::unique_ptr<CPDFAtom>>;
// A script and its name, as copied from a template.
using Script = std::pair<std::string, std::unique_ptr<CPDFAtom>>;

[[noreturn]] void ThrowFailed(const char* failedCall)
{
    ThrowInternal("CPDFDoc", "MergePage", failedCall);
}

// name followed by " (number)", written in the name's own encoding: a UTF-16 name (its
// byte order mark first) takes two bytes for each character.
std::string Numbered(const std::string& name, int number)
{
    const std::string suffix = " (" + std::to_string(number) + ")";
    const bool bigEndian = name.size() >= 2 && name[0] == '\xFE' && name[1] == '\xFF';
    const bool littleEndian = name.size() >= 2 && name[0] == '\xFF' && name[1] == '\xFE';
    if (!bigEndian && !littleEndian)
        return name + suffix;
    std::string numbered = name;
    for (char character : suffix) {
        if (bigEndian)
            numbered += '\0';
        numbered += character;
        if (littleEndian)
            numbered += '\0';
    }
    return numbered;
}

// name, or when scripts holds it already, name numbered " (2)", " (3)"... : the later
// template's script keeps its place in the order without replacing the earlier one's.
// next keeps the number to try first for each name, so that many scripts of one name
// are numbered in one pass.
std::string FreeName(const Scripts& scripts, std::map<std::string, int>& next, const std::string& name)
{
    if (!scripts.count(name))
        return name;
    int& number = next.try_emplace(name, 2).first->second;
    for (;; ++number) {
        std::string numbered = Numbered(name, number);
        if (!scripts.count(numbered)) {
            ++number;
            return numbered;
        }
    }
}

CPDFNameDict& NamesOf(CPDFDoc* doc, CPDFCatalog& catalog)
{
    if (CPDFNameDict* names = catalog.Get_Names())
        return *names;
    auto made = std::make_unique<CPDFNameDict>();
    made->SetOwner(doc);
    if (!catalog.Set_Names(std::move(made)) || !catalog.Get_Names())
        ThrowFailed("CPDFCatalog::Set_Names()");
    return *catalog.Get_Names();
}

CPDFNameTreeNode& ScriptsOf(CPDFDoc* doc, CPDFNameDict& names)
{
    if (CPDFNameTreeNode* tree = names.Get_JavaScript())
        return *tree;
    auto made = std::make_unique<CPDFNameTreeNode>();
    made->SetOwner(doc);
    if (!made->Set_Names(std::make_unique<CPDFArray>()) || !names.Set_JavaScript(std::move(made)) ||
        !names.Get_JavaScript())
        ThrowFailed("CPDFNameDict::Set_JavaScript()");
    return *names.Get_JavaScript();
}

// Appends name and value to pairs.
void PushPair(CPDFDoc* doc, CPDFArray& pairs, const std::string& name, std::unique_ptr<CPDFAtom> value)
{
    if (!pairs.PushObj(doc, CPDFString::CreateFromTempString(name.data(), static_cast<long>(name.size()))) ||
        !pairs.PushAtom(std::move(value)))
        ThrowFailed("CPDFArray::PushObj()");
}

// The scripts copied from one template. While the output holds none and their names come
// in increasing byte order, they are gathered as the pairs of a leaf, to be held as they
// are (no name needs a number); from the first other name on, by name, to be numbered
// against everything held.
struct CopiedScripts
{
    std::unique_ptr<CPDFArray> inOrder;
    std::string lastName;
    std::vector<Script> rest;

    bool Empty() const { return (!inOrder || inOrder->GetCount() == 0) && rest.empty(); }
    void Add(CPDFDoc* doc, std::string name, std::unique_ptr<CPDFAtom> value)
    {
        if (inOrder && rest.empty() && (inOrder->GetCount() == 0 || lastName < name)) {
            PushPair(doc, *inOrder, name, std::move(value));
            lastName = std::move(name);
            return;
        }
        rest.emplace_back(std::move(name), std::move(value));
    }
};

// Copies the scripts of the leaves of a template's tree into doc, each once, in the order
// of the tree; a pair whose value copies to nothing is left out. A script with a Next chain
// is typed in place first, as the tree's typing types it, so that its chain copies by the
// rules of actions; one without copies the same typed or not, and stays as read.
void CopyScripts(CPDFDoc* doc, CPDFDoc& source, const std::vector<CPDFArray*>& leaves, CopiedScripts& copied)
{
    for (CPDFArray* pairs : leaves) {
        for (int index = 0; index + 1 < pairs->GetCount(); index += 2) {
            auto* name = ObjectCast<CPDFString>(pairs->GetObj(&source, index), kTextTypes);
            CPDFObjRef reference;
            CPDFObject* value = name ? pairs->GetObj(&source, index + 1, &reference) : nullptr;
            auto* dict = ObjectCast<CPDFDict>(value, CPDFObject::kDictionary);
            if (dict && dict->IsRaw() && dict->HasKey("Next"))
                value = CPDFNameDict::ScriptAt(&source, *pairs, index + 1, &reference);
            if (!value)
                continue;
            std::unique_ptr<CPDFAtom> copy;
            if (!CPDFCopyScope::Run(&source, [&](CPDFCopyScope& scope) {
                    return scope.CopyValue(value, reference, doc, &source, copy);
                }))
                ThrowFailed("CPDFObject::Duplicate()");
            if (copy && !(copy->IsObject() && static_cast<CPDFObject&>(*copy).IsA(CPDFObject::kNull)))
                copied.Add(doc, name->ToString(), std::move(copy));
        }
    }
}

// Joins scripts to those held, in the order of their names; a name taken already is numbered.
void JoinScripts(CPDFDoc* doc, CPDFArray& held, std::vector<Script>& scripts)
{
    // Taken from the end, so that no element is moved while the list empties.
    Scripts joined;
    for (int i = (held.GetCount() & ~1) - 2; i >= 0; i -= 2) {
        std::unique_ptr<CPDFAtom> value = held.TakeAtom(i + 1);
        auto* name = ObjectCast<CPDFString>(held.GetObj(doc, i), kTextTypes);
        if (name && value)
            joined.emplace(name->ToString(), std::move(value));
        held.TakeAtom(i);
    }
    std::map<std::string, int> next;
    for (Script& script : scripts)
        joined.emplace(FreeName(joined, next, script.first), std::move(script.second));
    held.RemoveAll();
    for (auto& script : joined)
        PushPair(doc, held, script.first, std::move(script.second));
}

// The pairs of the scripts catalog holds; null when it holds none.
CPDFArray* HeldScripts(CPDFCatalog& catalog)
{
    CPDFNameDict* names = catalog.Get_Names();
    CPDFNameTreeNode* tree = names ? names->Get_JavaScript() : nullptr;
    return tree ? tree->Get_Names() : nullptr;
}

}  // namespace

void CPDFDoc::MergeJavaScript(CPDFDoc& source)
{
    CPDFTrailer* sourceTrailer = source.GetTrailer();
    CPDFObjRef sourceRootRef;
    auto* sourceCatalog = sourceTrailer ? TypedCast<CPDFCatalog>(sourceTrailer->Get_Root(&sourceRootRef)) : nullptr;
    CPDFObjRefMap* copies = source.GetDupMap();
    // The template's catalog is never copied, so its number in the copy map marks a
    // template whose scripts were carried already: later copies look no further, not
    // even at the output's catalog.
    CPDFObjRef carried;
    if (!sourceCatalog || !copies || !sourceRootRef.IsValid() || copies->Find(sourceRootRef, &carried))
        return;
    CPDFObjRef rootRef;
    auto* catalog = GetTrailer() ? TypedCast<CPDFCatalog>(GetTrailer()->Get_Root(&rootRef)) : nullptr;
    if (!catalog)
        return;
    if (!copies->Insert(sourceRootRef, rootRef))
        ThrowFailed("CPDFObjRefMap::Insert()");
    // The tree is walked as read, never typed as a whole: a template's scripts are
    // carried once, and only their values are of use.
    CPDFNameDict* sourceNames = sourceCatalog->Get_Names();
    auto* sourceTree =
        sourceNames ? ObjectCast<CPDFDict>(sourceNames->GetObj(&source, "JavaScript"), CPDFObject::kDictionary) : nullptr;
    std::vector<CPDFArray*> leaves;
    if (!sourceTree)
        return;
    // A tree beyond the walk's budget fails the merge, saying so: no script is dropped unsaid.
    EnumerateNameArrays(&source, *sourceTree, [&](CPDFArray& pairs) {
        leaves.push_back(&pairs);
        return true;
    });
    // The scripts belong to the document, not to the page being copied.
    ScopedValue<CPDFPageRefMap*> noPage(source.pageRefMap_, nullptr);
    CopiedScripts copied;
    if (CPDFArray* held = HeldScripts(*catalog); !held || held->GetCount() == 0)
        copied.inOrder = std::make_unique<CPDFArray>();
    CopyScripts(this, source, leaves, copied);
    if (copied.Empty())
        return;
    CPDFNameTreeNode& tree = ScriptsOf(this, NamesOf(this, *catalog));
    if (copied.inOrder && copied.inOrder->GetCount() > 0 && !tree.Set_Names(std::move(copied.inOrder)))
        ThrowFailed("CPDFNameTreeNode::Set_Names()");
    CPDFArray* held = tree.Get_Names();
    if (!held)
        ThrowFailed("CPDFNameTreeNode::Get_Names()");
    if (!copied.rest.empty())
        JoinScripts(this, *held, copied.rest);
}
