// The field names in the scripts of a page's copy: a script action whose string literal
// names a field of the page belongs to that page's copy, so that the fields' renaming
// can name their copies in it.
#include "CPDFAction.h"

#include <vector>

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "interactive/JavaScriptNames.h"
#include "object/CPDFArray.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"

namespace {

constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

using ActionWalk = BoundedWalk<CPDFDict*>;

// A copy of stream in its document with its data decoded; null when it does not decode.
std::unique_ptr<CPDFStream> Decoded(const CPDFStream& stream)
{
    std::unique_ptr<CPDFStream> scratch = stream.ScratchCopy();
    CPDFException error;
    if (!scratch || !scratch->DecodeFilters(&error) || !scratch->GetData())
        return nullptr;
    return scratch;
}

// Whether a string literal of action's script names a field of the page being copied.
bool NamesPageField(CPDFDoc* source, const CPDFDict& action, const CPDFPageRefMap& pageMap)
{
    std::string script;
    if (pageMap.fieldNames.empty() || !CPDFJavaScriptAct::ScriptOf(source, action, script))
        return false;
    return JavaScriptNames::NamesAny(script,
                                     [&](const std::string& name) { return pageMap.fieldNames.count(name) != 0; });
}

// Adds to chain the actions the Next of action runs.
void AddNext(CPDFDoc* doc, CPDFDict& action, ActionWalk::Children& chain)
{
    CPDFObject* next = action.GetObj(doc, "Next");
    auto* array = ObjectCast<CPDFArray>(next, CPDFObject::kArray);
    for (int i = 0; i < (array ? array->GetCount() : 1); ++i) {
        auto* element = ObjectCast<CPDFDict>(array ? array->GetObj(doc, i) : next, CPDFObject::kDictionary);
        if (element)
            chain.Add(element);
    }
}

// stream with script for its data, Flate-compressed when stream's data was compressed;
// its other entries stay. Null when that fails.
std::unique_ptr<CPDFStream> WithScript(const CPDFStream& stream, const std::string& script)
{
    std::unique_ptr<CPDFStream> copy = Decoded(stream);
    CPDFException error;
    if (!copy || !copy->SetData(script.data(), static_cast<long>(script.size())))
        return nullptr;
    if (stream.HasKey("Filter") && !copy->EncodeFlate(false, &error))
        return nullptr;
    return copy;
}

}  // namespace

std::unique_ptr<CPDFObject> CPDFJavaScriptAct::CopyForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                           const CPDFPageRefMap& pageMap)
{
    return ScriptForPage(action, target, source, pageMap, [&](std::initializer_list<const char*> excluded) {
        return CopyUntyped(action, target, source, excluded);
    });
}

// A script that names a field of the page is the page copy's own, and so is its script
// when that is an object of its own: the copy's fields are renamed, and the names in this
// copy's script with them, while other copies keep theirs.
std::unique_ptr<CPDFObject> CPDFJavaScriptAct::ScriptForPage(const CPDFDict& action, CPDFDoc* target, CPDFDoc* source,
                                                             const CPDFPageRefMap& pageMap,
                                                             const CopyWithout& copyWithout)
{
    if (!NamesPageField(source, action, pageMap))
        return copyWithout({});
    std::unique_ptr<CPDFObject> copy = copyWithout({"JS"});
    auto* dict = ObjectCast<CPDFDict>(copy.get(), kDictionary);
    CPDFObjRef reference;
    CPDFObject* script = action.GetObj(source, "JS", &reference);
    if (!dict || !script)
        return copy;
    CPDFCopyScope::NotePageCopyNamed();
    std::unique_ptr<CPDFObject> scriptCopy = script->Duplicate(target, source);
    if (!scriptCopy)
        return nullptr;
    if (!reference.IsValid())
        return dict->SetObj(target, "JS", std::move(scriptCopy)) ? std::move(copy) : nullptr;
    CPDFObjRef own;
    if (!HostOf(target)->RegistObj(std::move(scriptCopy), &own) || !dict->SetRef("JS", own))
        return nullptr;
    return copy;
}

bool CPDFJavaScriptAct::ScriptOf(CPDFDoc* doc, const CPDFDict& action, std::string& script)
{
    CPDFObject* value = action.GetObj(doc, "JS");
    if (auto* text = ObjectCast<CPDFString>(value, kStringTypes)) {
        const TempString& bytes = *text;
        script.assign(bytes.GetText(), static_cast<size_t>(bytes.GetLength()));
        return true;
    }
    auto* stream = ObjectCast<CPDFStream>(value, kStream);
    std::unique_ptr<CPDFStream> decoded = stream ? Decoded(*stream) : nullptr;
    if (!decoded)
        return false;
    script.assign(decoded->GetData(), static_cast<size_t>(decoded->GetDataLength()));
    return true;
}

bool CPDFJavaScriptAct::ForEachOnPage(CPDFDoc* doc, CPDFDict& page, const std::function<bool(CPDFDict&)>& visit)
{
    ActionWalk walk({"the action chains of the page", Limits::kActionChainActions,
                     static_cast<size_t>(Limits::kActionChainActions)});
    auto* annots = ObjectCast<CPDFArray>(page.GetObj(doc, "Annots"), kArray);
    std::vector<CPDFDict*> holders = {&page};
    for (int i = 0; annots && i < annots->GetCount(); ++i) {
        if (auto* annot = ObjectCast<CPDFDict>(annots->GetObj(doc, i), kDictionary))
            holders.push_back(annot);
    }
    auto step = [&](CPDFDict* action, int, ActionWalk::Children& chain) {
        auto* kind = ObjectCast<CPDFName>(action->GetObj(doc, "S"), kName);
        if (kind && kind->Is("JavaScript") && !visit(*action))
            return false;
        AddNext(doc, *action, chain);
        return true;
    };
    for (CPDFDict* holder : holders) {
        std::vector<CPDFObject*> actions = {holder->GetObj(doc, "A")};
        if (auto* additional = ObjectCast<CPDFDict>(holder->GetObj(doc, "AA"), kDictionary)) {
            for (const auto& entry : additional->GetEntries())
                actions.push_back(additional->GetObj(doc, entry.first));
        }
        for (CPDFObject* action : actions) {
            auto* first = ObjectCast<CPDFDict>(action, kDictionary);
            if (first && !walk.Preorder(first, step))
                return false;
        }
    }
    return true;
}

bool CPDFJavaScriptAct::RenameFieldNames(CPDFDoc* doc, CPDFDict& action,
                                         const std::map<std::string, std::string>& renames)
{
    std::string script;
    std::string renamed;
    if (renames.empty() || !ScriptOf(doc, action, script) || !JavaScriptNames::RenameNames(script, renames, renamed))
        return true;
    CPDFObjRef reference;
    CPDFObject* value = action.GetObj(doc, "JS", &reference);
    if (auto* text = ObjectCast<CPDFString>(value, kStringTypes)) {
        text->Assign(renamed.data(), static_cast<long>(renamed.size()));
        return !reference.IsValid() || HostOf(doc)->UpdateObj(reference);
    }
    auto* stream = ObjectCast<CPDFStream>(value, kStream);
    std::unique_ptr<CPDFStream> renamedStream = stream ? WithScript(*stream, renamed) : nullptr;
    if (!renamedStream)
        return false;
    if (reference.IsValid())
        return HostOf(doc)->RegistObj(std::move(renamedStream), &reference);
    return action.SetObj(doc, "JS", std::move(renamedStream), true);
}
