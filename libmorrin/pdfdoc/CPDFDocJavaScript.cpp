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

}  // namespace

void CPDFDoc::MergeJavaScript(CPDFDoc& source)
{
    CPDFTrailer* sourceTrailer = source.GetTrailer();
    CPDFObjRef sourceRootRef;
    auto* sourceCatalog = sourceTrailer ? TypedCast<CPDFCatalog>(sourceTrailer->Get_Root(&sourceRootRef)) : nullptr;
    CPDFObjRefMap* copies = source.GetDupMap();
    CPDFObjRef rootRef;
    auto* catalog = GetTrailer() ? TypedCast<CPDFCatalog>(GetTrailer()->Get_Root(&rootRef)) : nullptr;
    // The template's catalog is never copied, so its number in the copy map marks a
    // template whose scripts were carried already: later copies look no further.
    CPDFObjRef carried;
    if (!sourceCatalog || !copies || !catalog || !sourceRootRef.IsValid() || copies->Find(sourceRootRef, &carried))
        return;
    if (!copies->Insert(sourceRootRef, rootRef))
        ThrowFailed("CPDFObjRefMap::Insert()");
    CPDFNameDict* sourceNames = sourceCatalog->Get_Names();
    CPDFNameTreeNode* sourceTree = sourceNames ? sourceNames->Get_JavaScript() : nullptr;
    if (!sourceTree)
        return;
    std::vector<std::pair<std::string, std::pair<CPDFObject*, CPDFObjRef>>> pairs;
    EnumerateNamePairs(&source, *sourceTree, [&](const std::string& name, CPDFObject* value, const CPDFObjRef& ref) {
        if (value)
            pairs.push_back({name, {value, ref}});
        return true;
    });
    // The scripts belong to the document, not to the page being copied.
    ScopedValue<CPDFPageRefMap*> noPage(source.pageRefMap_, nullptr);
    std::vector<std::pair<std::string, std::unique_ptr<CPDFAtom>>> copied;
    for (auto& pair : pairs) {
        std::unique_ptr<CPDFAtom> copy;
        if (!CPDFCopyScope::Run(&source, [&](CPDFCopyScope& scope) {
                return scope.CopyValue(pair.second.first, pair.second.second, this, &source, copy);
            }))
            ThrowFailed("CPDFObject::Duplicate()");
        if (copy && !(copy->IsObject() && static_cast<CPDFObject&>(*copy).IsA(CPDFObject::kNull)))
            copied.emplace_back(pair.first, std::move(copy));
    }
    if (copied.empty())
        return;
    CPDFArray* held = ScriptsOf(this, NamesOf(this, *catalog)).Get_Names();
    if (!held)
        ThrowFailed("CPDFNameTreeNode::Get_Names()");
    // Taken from the end, so that no element is moved while the list empties.
    Scripts scripts;
    for (int i = (held->GetCount() & ~1) - 2; i >= 0; i -= 2) {
        std::unique_ptr<CPDFAtom> value = held->TakeAtom(i + 1);
        auto* name = ObjectCast<CPDFString>(held->GetObj(this, i), kTextTypes);
        if (name && value)
            scripts.emplace(name->ToString(), std::move(value));
        held->TakeAtom(i);
    }
    std::map<std::string, int> next;
    for (auto& script : copied)
        scripts.emplace(FreeName(scripts, next, script.first), std::move(script.second));
    held->RemoveAll();
    for (auto& script : scripts) {
        const std::string& name = script.first;
        if (!held->PushObj(this, CPDFString::CreateFromTempString(name.data(), static_cast<long>(name.size()))) ||
            !held->PushAtom(std::move(script.second)))
            ThrowFailed("CPDFArray::PushObj()");
    }
}
