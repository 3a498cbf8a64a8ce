// The field names in the scripts of a page's copy: a script action whose string literal
// names a field of the page belongs to that page's copy, so that the fields' renaming
// can name their copies in it.
#include "CPDFAction.h"

#include "interactive/JavaScriptNames.h"
#include "object/CPDFCopyScope.h"
#include "object/CPDFName.h"
#include "object/CPDFStream.h"
#include "object/CPDFString.h"

namespace {

constexpr uint32_t kStringTypes = CPDFObject::kString | CPDFObject::kText;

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
    if (pageMap.FieldNames().Empty() || !CPDFJavaScriptAct::ScriptOf(source, action, script))
        return false;
    return JavaScriptNames::NamesAny(script,
                                     [&](const std::string& name) { return pageMap.HasFieldName(name); });
}

// stream with script for its data, Flate-compressed when stream's data was compressed;
// its other entries stay. copy is stream's Decoded copy, which becomes it. Null when that fails.
std::unique_ptr<CPDFStream> WithScript(const CPDFStream& stream, std::unique_ptr<CPDFStream> copy,
                                       const std::string& script)
{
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
    return ForEachActionOnPage(doc, page, [&](CPDFDict& action) {
        auto* kind = ObjectCast<CPDFName>(action.GetObj(doc, "S"), kName);
        return !kind || !kind->Is("JavaScript") || visit(action);
    });
}

bool CPDFJavaScriptAct::RenameFieldNames(CPDFDoc* doc, CPDFDict& action, const ScriptRename& rename)
{
    CPDFObjRef reference;
    CPDFObject* value = action.GetObj(doc, "JS", &reference);
    std::string renamed;
    if (auto* text = ObjectCast<CPDFString>(value, kStringTypes)) {
        const TempString& bytes = *text;
        if (!rename(std::string_view(bytes.GetText(), static_cast<size_t>(bytes.GetLength())), renamed))
            return true;
        text->Assign(renamed.data(), static_cast<long>(renamed.size()));
        return !reference.IsValid() || HostOf(doc)->UpdateObj(reference);
    }
    auto* stream = ObjectCast<CPDFStream>(value, kStream);
    std::unique_ptr<CPDFStream> decoded = stream ? Decoded(*stream) : nullptr;
    if (!decoded)
        return true;
    const std::string_view script(decoded->GetData(), static_cast<size_t>(decoded->GetDataLength()));
    if (!rename(script, renamed))
        return true;
    std::unique_ptr<CPDFStream> renamedStream = WithScript(*stream, std::move(decoded), renamed);
    if (!renamedStream)
        return false;
    if (reference.IsValid())
        return HostOf(doc)->RegistObj(std::move(renamedStream), &reference);
    return action.SetObj(doc, "JS", std::move(renamedStream), true);
}
