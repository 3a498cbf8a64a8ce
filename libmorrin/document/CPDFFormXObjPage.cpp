// A form XObject's members that need resource dictionaries, dates and pages:
// its Resources and LastModified, and the placed page made from a page.
#include <memory>

#include "content/CPDFGraphObj.h"
#include "content/CPDFMatrix.h"
#include "content/CPDFXObject.h"
#include "document/CPDFDate.h"
#include "document/CPDFPage.h"
#include "document/CPDFResDict.h"
#include "object/CPDFDocHost.h"
#include "object/CPDFRect.h"
#include "object/CPDFString.h"

// Gives a form XObject typed Resources and LastModified entries and builds a form from a page. The
// two Type functions turn a parsed value into its typed object, while the getters and setters
// reach the entries through CPDFTyping with the form's owner. CreateFormXObj works in a fixed
// order: the page's box, a new form in the target, the content behind its placement matrix, then
// the resources. Its helpers fail by throwing, and it turns what it catches, std::bad_alloc
// excepted, into an error recorded on the target and a null result.
std::unique_ptr<CPDFObject> CPDFFormXObj::TypeResources(CPDFDoc* doc, CPDFObject& parsed)
{
    return CPDFTyping::Loaded<CPDFResDict>()(doc, parsed);
}

std::unique_ptr<CPDFObject> CPDFFormXObj::TypeLastModified(CPDFDoc*, CPDFObject& parsed)
{
    // The kind has to be tested before the static_cast below, which checks nothing itself.
    if (parsed.GetType() != kString)
        return nullptr;
    auto& string = static_cast<CPDFString&>(parsed);
    if (!CPDFDate::IsDate(string))
        return nullptr;
    auto date = std::make_unique<CPDFDate>();
    date->Load(string);
    return date;
}

std::unique_ptr<CPDFObject> CPDFFormXObj::NewResources(CPDFDoc* doc)
{
    auto resources = std::make_unique<CPDFResDict>();
    resources->SetOwner(doc);
    return resources;
}

CPDFResDict* CPDFFormXObj::Get_Resources(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFResDict>(*this, GetOwner(), "Resources", reference);
}

bool CPDFFormXObj::Set_Resources(std::unique_ptr<CPDFResDict> resources, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "Resources", OwnerAs<CPDFObject>(std::move(resources)), indirect,
                           reference);
}

CPDFDate* CPDFFormXObj::Get_LastModified(CPDFObjRef* reference) const
{
    return CPDFTyping::GetTyped<CPDFDate>(*this, GetOwner(), "LastModified", reference);
}

bool CPDFFormXObj::Set_LastModified(std::unique_ptr<CPDFDate> date, bool indirect, CPDFObjRef* reference)
{
    return CPDFTyping::Set(*this, GetOwner(), "LastModified", OwnerAs<CPDFObject>(std::move(date)), indirect,
                           reference);
}

// ---- the placed page

namespace {

// The placement matrix of a rotation: translate the box to the origin, then
// turn the page upright inside the box of width w and height h.
std::unique_ptr<CPDFMatrix> PlacementMatrix(int rotate, float llx, float lly, float w, float h)
{
    struct Turn
    {
        int rotate;
        float txOfW, tyOfH;
        float angle;
    };
    // Shifts are in multiples of w and h. With w 200 and h 100, the 90 row moves x from 0..200 to
    // -200..0, and the 270 degree counterclockwise turn then brings the box to 0..100 by 0..200,
    // the h by w bbox that CreateFormXObj sets.
    static const Turn kTurns[] = {{0, 0, 0, 0}, {90, -1, 0, 270}, {180, -1, -1, 180}, {270, 0, -1, 90}};
    auto matrix = std::make_unique<CPDFMatrix>();
    for (const Turn& turn : kTurns) {
        // A rotation without a row leaves the matrix as constructed, without even the shift to the
        // origin, so callers pass a normalised one.
        if (turn.rotate != rotate)
            continue;
        matrix->Translate(-llx, -lly);
        matrix->Translate(turn.txOfW * w, turn.tyOfH * h);
        matrix->Rotate(turn.angle);
    }
    return matrix;
}

// The first of the target's and the source's recorded errors, else the empty failure.
[[noreturn]] void ThrowRecorded(CPDFDoc* target, CPDFDoc* source)
{
    // The target comes first, so its error wins when both documents hold one; a null document is
    // skipped.
    for (CPDFDoc* doc : {target, source}) {
        if (doc && HostOf(doc)->GetError().code != 0) {
            CPDFException error;
            error.Assign(HostOf(doc)->GetError());
            throw error;
        }
    }
    CPDFTyping::ThrowEmpty();
}

// The matrix is written ahead of the page's content so that it applies to all of it; the length is
// updated last, from the finished data.
void WriteContent(CPDFFormXObj& form, const CPDFMatrix& placement, const CPDFStream& pageContent)
{
    CPDFGraphObjs content;
    content.Add_cmFromMatrix(placement);
    CPDFException error;
    if (!content.UpdateContents(&error, form))
        throw error;
    // The space keeps the last operator of the placement apart from the first token of the page,
    // which would otherwise run together as in "cmq".
    if (!form.AppendData(" ", 1) || !form.AppendData(pageContent.GetData(), pageContent.GetDataLength()))
        CPDFTyping::ThrowEmpty();
    if (!form.UpdateLength(form.GetDataLength()))
        CPDFTyping::ThrowEmpty();
}

} // namespace

std::unique_ptr<CPDFFormXObj> CPDFFormXObj::CreateFormXObj(CPDFDoc* target, CPDFPage& page)
{
    CPDFDoc* source = page.GetOwner();
    CPDFRect* placementBox = page.GetPlacementBox();
    // This exit records no error, unlike the failures inside the try block.
    if (!source || !placementBox)
        return nullptr;
    try {
        // A box stored with its corners swapped is the same box.
        CPDFRect box(*placementBox);
        box.Normalize();
        float coords[4];
        box.GetCoords(coords);
        float llx = coords[0], lly = coords[1], w = box.GetWidth(), h = box.GetHeight();
        int rotate = page.GetNormalizedRotate();
        CPDFRect bbox(box);
        bbox.Offset(-llx, -lly);
        // A quarter turn swaps the sides: a 200 by 100 box gives a bbox of 0 0 100 200.
        if (rotate == 90 || rotate == 270)
            bbox.SetCoords(0, 0, h, w);

        auto form = std::make_unique<CPDFFormXObj>();
        if (!form->Create(target, bbox, CPDFMatrix()))
            ThrowRecorded(target, nullptr);
        CPDFStream pageContent;
        if (!page.GetContents(pageContent))
            ThrowRecorded(target, source);
        WriteContent(*form, *PlacementMatrix(rotate, llx, lly, w, h), pageContent);
        // A page without Resources, own or inherited, uses none: the form gets empty ones.
        CPDFObject* resources = page.FindAttr("Resources", true);
        // Resources of another kind fail the whole call; only absent ones are replaced by empty
        // ones.
        if (resources && !resources->IsA(kDictionary))
            ThrowRecorded(target, source);
        std::unique_ptr<CPDFObject> copy = resources ? resources->Duplicate(target, source) : NewResources(target);
        if (!copy || !form->SetObj(target, "Resources", std::move(copy)))
            ThrowRecorded(target, source);
        return form;
    } catch (const std::bad_alloc&) {
        // Running out of memory is left to the caller; this handler must stay ahead of the
        // catch-all, which would swallow it.
        throw;
    } catch (const ErrorRecord& error) {
        // A record with code 0 says nothing useful, so it falls through to the internal error
        // below, as any other exception does.
        if (error.code != 0) {
            HostOf(target)->RecordError(error);
            return nullptr;
        }
    } catch (...) {
    }
    HostOf(target)->RecordError(CPDFException("CPDFFormXObj", "CreateFormXObj", kInternalError, ""));
    return nullptr;
}
