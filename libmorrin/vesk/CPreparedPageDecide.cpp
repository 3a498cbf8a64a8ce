// CPreparedPage: whether a template page's copy can be prepared, and the preparing of it.
#include "vesk/CPreparedPage.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/BoundedWalk.h"
#include "base/Limits.h"
#include "base/ScopeGuard.h"
#include "document/CPDFCatalog.h"
#include "document/CPDFPage.h"
#include "document/CPDFPages.h"
#include "interactive/CPDFAcroForm.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFField.h"
#include "interactive/CPDFSigField.h"
#include "interactive/JavaScriptNames.h"
#include "object/CPDFArray.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CPreparedPageBuilder.h"

using namespace PreparedText;

namespace {

// Whether a script that the copy's page or annotations run names a field of the copy by
// a string literal: each copy renames its fields, and its scripts' names with them.
// None when the scripts cannot be read.
std::optional<bool> ScriptsNameFields(CPDFDoc& doc, CPDFDict& page, CPDFArray& annots)
{
    std::set<std::string> names;
    bool named = false;
    std::string script;
    const bool walked = CPDFTyping::Guard([&] {
        for (int i = 0; i < annots.GetCount(); ++i) {
            if (auto* field = TypedCast<CPDFField>(annots.GetObj(&doc, i)))
                names.insert(field->GetFullText());
        }
        return names.empty() || CPDFJavaScriptAct::ForEachOnPage(&doc, page, [&](CPDFDict& action) {
            named = CPDFJavaScriptAct::ScriptOf(&doc, action, script) &&
                    JavaScriptNames::NamesAny(script, [&](const std::string& name) { return names.count(name) != 0; });
            return !named;
        });
    });
    // A script found to name a field stops the walk.
    if (named)
        return true;
    return walked ? std::optional<bool>(false) : std::nullopt;
}

}  // namespace

// The objects the merge made that are the page's own, by their place among the
// merge's: the page, its annotations and what they reach along Parent, Kids, Popup
// and IRT, and what these name under Annots, MK, A, AA, Next and JS that the merge
// made for this copy alone (an Annots array, an MK, an action of its own): none that
// copies hands a later merge back, nor a bracket every copy's content shares. Empty when the page is none
// of them.
std::vector<bool> CPreparedPage::Builder::OwnObjects(int page, CPDFArray& annots, const CPDFObjRefMap& copies)
{
    std::vector<bool> own;
    std::vector<int> pending;
    auto reach = [&](const CPDFAtom* atom) {
        const int index = MadeIndexOf(atom);
        if (index >= 0 && !own[static_cast<size_t>(index)]) {
            own[static_cast<size_t>(index)] = true;
            pending.push_back(index);
        }
    };
    if (page < 0)
        return own;
    own.assign(static_cast<size_t>(made_), false);
    std::vector<bool> handed(own.size(), false);
    for (const auto& [source, copy] : copies.GetDict())
        Share(own, handed, copy);
    for (bool save : {true, false})
        Share(own, handed, doc_.GetSharedBracket(save));
    named_.assign(own.size(), false);
    auto name = [&](const CPDFObjRef& reference) {
        const int index = MadeIndexOf(&reference);
        if (index >= 0 && !handed[static_cast<size_t>(index)] && !own[static_cast<size_t>(index)]) {
            named_[static_cast<size_t>(index)] = true;
            reach(&reference);
        }
        return false;
    };
    own[static_cast<size_t>(page)] = true;
    pending.push_back(page);
    for (int i = 0; i < annots.GetCount(); ++i) {
        const CPDFObjRef reference = RefAt(annots, i);
        reach(&reference);
    }
    while (!pending.empty()) {
        auto* dict = As<CPDFDict>(NumberedObject(firstNew_ + pending.back()));
        pending.pop_back();
        for (const char* key : {"Parent", "Popup", "IRT"})
            reach(dict ? dict->GetAtom(key) : nullptr);
        auto* kids = dict ? As<CPDFArray>(dict->GetAtom("Kids")) : nullptr;
        for (int i = 0; kids && i < kids->GetCount(); ++i) {
            const CPDFObjRef reference = RefAt(*kids, i);
            reach(&reference);
        }
        // What the page, an annotation or an action names for itself alone.
        for (const char* key : {"Annots", "MK", "A", "AA", "Next", "JS"}) {
            CPDFAtom* value = dict ? dict->GetAtom(key) : nullptr;
            if (value)
                HoldsRef(*value, name);
        }
    }
    return own;
}

// Keeps, of what the merge made, the objects own holds as the copy, when each of the
// others is made once for all copies: a later merge's copy map hands it back (it
// copied an object of the template), it is a bracket every copy's content shares,
// or the document names it (the form, its resources, the scripts and groups the
// template brings) through objects this merge made. None of those may name an
// object of the copy but the form's Fields and calculation order, which each copy
// extends with its own: a later copy would name the same object, not its own.
bool CPreparedPage::Builder::KeepOwn(std::vector<bool>& own, const CPDFObjRefMap& copies, CPDFDict& catalog, CPDFArray* fields,
             CPDFArray* calculated)
{
    if (std::find(own.begin(), own.end(), false) == own.end() &&
        std::find(named_.begin(), named_.end(), true) == named_.end())
        return true;
    std::vector<bool> shared(own.size(), false);
    for (const auto& [source, copy] : copies.GetDict())
        Share(own, shared, copy);
    for (bool save : {true, false})
        Share(own, shared, doc_.GetSharedBracket(save));
    const std::vector<const CPDFObject*> extended = {fields, calculated};
    // The document's objects that the merge made, found from the catalog through
    // objects the merge made (all others were there before).
    using Walk = BoundedWalk<CPDFObjRef, RefHash>;
    Walk walk({"the objects the document names", Limits::kObjectNesting, Limits::kObjNum});
    const bool walked = CPDFTyping::Guard([&] {
        return walk.Preorder(CPDFObjRef(), [&](const CPDFObjRef& reference, int, Walk::Children& named) {
            auto add = [&](const CPDFObjRef& inner) {
                // An object that the copy's objects name and the document names too is
                // made once for all copies, as the form's resources are.
                const int index = MadeIndexOf(&inner);
                if (index >= 0 && named_[static_cast<size_t>(index)])
                    own[static_cast<size_t>(index)] = false;
                if (Share(own, shared, inner))
                    named.Add(inner);
                return false;
            };
            if (reference.IsValid()) {
                CPDFObject* object = doc_.GetObj(reference);
                return object && !HoldsRef(*object, add, extended);
            }
            // The page tree holds the copies' pages, each made anew.
            for (const CPDFDict::Entries::Entry& entry : catalog.GetEntries()) {
                if (entry.second && !entry.first.Is("Pages") && HoldsRef(*entry.second, add, extended))
                    return false;
            }
            return true;
        });
    });
    if (!walked)
        return Fail("the objects the document names cannot be read");
    for (size_t i = 0; i < own.size(); ++i) {
        if (!own[i] && !shared[i])
            return Fail("each copy makes objects besides its page, annotations and field nodes");
    }
    auto namesOwn = [&](const CPDFObjRef& reference) {
        const int index = MadeIndexOf(&reference);
        return index >= 0 && own[static_cast<size_t>(index)];
    };
    for (size_t i = 0; i < own.size(); ++i) {
        CPDFObject* object = shared[i] ? NumberedObject(firstNew_ + static_cast<int32_t>(i)) : nullptr;
        if (shared[i] && (!object || HoldsRef(*object, namesOwn, extended)))
            return Fail("an object all copies share names an object of the first copy");
    }
    ownIndex_.assign(own.size(), -1);
    for (size_t i = 0; i < own.size(); ++i) {
        if (!own[i])
            continue;
        ownIndex_[i] = static_cast<int>(ownNumbers_.size());
        ownNumbers_.push_back(firstNew_ + static_cast<int32_t>(i));
    }
    count_ = static_cast<int32_t>(ownNumbers_.size());
    dropAppearance_.assign(static_cast<size_t>(count_), false);
    return true;
}

// Counts the object reference names as made once for all copies, unless it is the
// copy's own or no object the merge made; true when it was not counted before.
bool CPreparedPage::Builder::Share(const std::vector<bool>& own, std::vector<bool>& shared, const CPDFObjRef& reference) const
{
    const int index = MadeIndexOf(&reference);
    if (index < 0 || own[static_cast<size_t>(index)] || shared[static_cast<size_t>(index)])
        return false;
    shared[static_cast<size_t>(index)] = true;
    return true;
}

// No field may hang below another field's name holder, and no new name may be
// another field's old one: either would change which widget the walk fills. What
// the checks read is let go then, before the skeletons are made beside the copy.
bool CPreparedPage::Builder::CheckFields()
{
    ScopeGuard release([&] {
        std::vector<int32_t>().swap(groupOf_);
        std::vector<int32_t>().swap(above_);
        std::string().swap(names_);
        std::vector<size_t>().swap(nameEnds_);
    });
    // The names in their order, to find one twice and a name cut at its last dash.
    std::vector<uint32_t> sorted(nameEnds_.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = static_cast<uint32_t>(i);
    auto less = [&](uint32_t a, uint32_t b) { return NameAt(a) < NameAt(b); };
    std::sort(sorted.begin(), sorted.end(), less);
    auto same = [&](uint32_t a, uint32_t b) { return NameAt(a) == NameAt(b); };
    if (std::adjacent_find(sorted.begin(), sorted.end(), same) != sorted.end())
        return Fail("two fields of the page have one name");
    for (int32_t node : above_) {
        if (groupOf_[static_cast<size_t>(node)] >= 0)
            return Fail("a field hangs below another field");
    }
    for (size_t i = 0; i < nameEnds_.size(); ++i) {
        const std::string_view name = NameAt(static_cast<uint32_t>(i));
        const size_t dash = name.rfind('-');
        if (dash == std::string_view::npos)
            continue;
        const std::string_view cut = name.substr(0, dash);
        if (std::binary_search(sorted.begin(), sorted.end(), cut, NameLess{*this}))
            return Fail("a field's name is another's renamed");
    }
    return true;
}

CPreparedPage::Template CPreparedPage::ReadTemplate(CPDFDoc& templateDoc, int32_t position)
{
    Template read;
    CPDFPage* page = templateDoc.GetPage(position, &read.page);
    auto* annots = page ? As<CPDFArray>(page->FindAttr("Annots", false)) : nullptr;
    for (int i = 0; annots && i < annots->GetCount(); ++i) {
        CPDFObjRef reference;
        auto* annot = As<CPDFDict>(templateDoc.ResolveElement(*annots, i, &reference));
        if (!annot)
            continue;
        auto* signature = dynamic_cast<CPDFSigField*>(TypedCast<CPDFField>(annot));
        if (!signature || !signature->IsSigned())
            read.annots.push_back(reference);
    }
    return read;
}

CPDFField* CPreparedPage::TemplateField(CPDFDoc& templateDoc, const CPDFObjRef& templatePage,
                                        const CPDFObjRef& reference)
{
    if (auto* field = TypedCast<CPDFField>(templateDoc.GetObj(reference)))
        return field;
    // A template opened again has read none of its page: the widget alone is typed, as
    // the page's load would type it, without the page's other annotations.
    auto* page = As<CPDFDict>(templateDoc.GetObj(templatePage));
    const bool typed = page && CPDFPage::TypeOneAnnotation(&templateDoc, *page, reference);
    return typed ? TypedCast<CPDFField>(templateDoc.GetObj(reference)) : nullptr;
}

std::unique_ptr<CPreparedPage> CPreparedPage::Prepare(CPDFDoc& doc, CPDFPage& page, const CPDFObjRef& pageRef,
                                                      const Before& before, Template source,
                                                      const CPDFObjRefMap& copies, bool* later, std::string* why)
{
    *later = true;
    why->clear();
    CPDFTrailer* trailer = doc.GetTrailer();
    auto* catalog = trailer ? TypedCast<CPDFCatalog>(trailer->Get_Root()) : nullptr;
    CPDFXRef* xref = doc.GetXRef();
    if (!catalog || !xref || doc.GetEncryptKey() || !doc.IsStreaming()) {
        *later = false;
        *why = "the output is encrypted or not written as it goes";
        return nullptr;
    }
    // The merge made new numbers only, from firstNew on.
    const int32_t firstNew = before.count + 1;
    const int64_t count = static_cast<int64_t>(xref->GetCount()) - before.count;
    if (xref->GetFirstFree() != before.firstFree || pageRef.objNum < firstNew || count < 1) {
        *why = "each copy takes object numbers that were free";
        return nullptr;
    }
    CPDFArray noAnnots;
    auto* annots = As<CPDFArray>(page.GetObj(&doc, "Annots"));
    if (!annots)
        annots = &noAnnots;
    CPDFAcroForm* form = catalog->Get_AcroForm();
    CPDFArray* fields = form ? form->Get_Fields() : nullptr;
    const int fieldsBefore = std::max(before.fields, 0);
    // Without a form, the copy's annotations are its own objects and no form's Fields.
    if ((form && !fields) || (fields && fields->GetCount() < fieldsBefore)) {
        *why = "the form's fields do not grow by the copy's own";
        return nullptr;
    }
    const std::optional<bool> scriptsName = ScriptsNameFields(doc, page, *annots);
    if (!scriptsName) {
        *later = false;
        *why = "the scripts of the page cannot be read";
        return nullptr;
    }
    auto prepared = std::unique_ptr<CPreparedPage>(new CPreparedPage());
    prepared->templatePage_ = source.page;
    prepared->openTemplate_ = std::move(source.open);
    Builder builder(doc, *prepared, firstNew, static_cast<int32_t>(count), why);
    // The first copy makes what every copy shares too (and free numbers are taken
    // first): the copy is its own objects, when each other one is made for all copies
    // (else a later copy may make nothing but its own). Whatever else keeps a copy from
    // qualifying does so for every later copy too.
    std::vector<bool> own = builder.OwnObjects(builder.IndexOf(&pageRef), *annots, copies);
    if (own.empty()) {
        builder.Fail("each copy makes objects besides its page, annotations and field nodes");
        return nullptr;
    }
    if (!builder.KeepOwn(own, copies, *catalog, fields, form ? form->Get_CO() : nullptr))
        return nullptr;
    *later = false;
    CPDFAtom* parent = page.GetAtom("Parent");
    if (!catalog->Get_Pages(&prepared->rootRef_) || !parent || !parent->IsRef() ||
        *static_cast<CPDFObjRef*>(parent) != prepared->rootRef_) {
        builder.Fail("the page does not hang directly below the page tree's root");
        return nullptr;
    }
    prepared->page_ = builder.IndexOf(&pageRef);

    // The names in the page's scripts are open places too: each copy writes its own.
    builder.RenameScriptNames(*scriptsName);
    if (!builder.AddWidgets(*annots, source.annots) || !builder.CheckFields() ||
        !builder.AddPageEntry(prepared->page_, "Contents", kContents, prepared->contents_) ||
        !builder.AddPageEntry(prepared->page_, "Resources", kResources, prepared->resources_))
        return nullptr;
    // The form's Fields ends with the copy's top nodes.
    for (int i = fieldsBefore; fields && i < fields->GetCount(); ++i) {
        const int index = builder.IndexOf(RefAt(*fields, i));
        if (index < 0) {
            builder.Fail("the form's fields changed beyond the copy's own");
            return nullptr;
        }
        prepared->tops_.push_back(index);
    }
    // So does the calculation order, with the copy's calculated fields.
    CPDFArray* calculated = form ? form->Get_CO() : nullptr;
    for (int i = before.calculated; calculated && i < calculated->GetCount(); ++i) {
        const int index = builder.IndexOf(RefAt(*calculated, i));
        if (index < 0) {
            builder.Fail("the form's calculation order changed beyond the copy's own");
            return nullptr;
        }
        prepared->calculated_.push_back(index);
    }
    ScopeGuard closeScripts([&] { builder.CloseScripts(); });
    if (!builder.OpenScripts(page) || !builder.Build())
        return nullptr;
    prepared->PutPageFirst();
    return prepared;
}
