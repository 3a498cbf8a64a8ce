// CMyPDFDriver: the IMAGE element, which draws an image file on the current page
// as an image XObject embedded once per document (image cache).
#include "content/CPDFGraphObj.h"
#include "content/CPDFImageXObj.h"
#include "content/CPDFMatrix.h"
#include "document/CPDFResDict.h"
#include "object/CPDFName.h"
#include "pdfdoc/CPDFDoc.h"
#include "vesk/CImage.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

// Draws an image in one step at Begin; End only closes the element. The call is logged and refused
// without SRC, then the work runs inside the nesting check, which removes the element again if
// anything fails. A cached image and a newly made one both end in the same two things, a resource
// name and a matrix, and the drawing is built from those.
bool CMyPDFDriver::BeginImage(const char* src, float x, float y, const char* width, const char* height,
                              int32_t rotate, int32_t pos, bool transparent)
{
    LogLine("Begin IMAGE");
    LogLine("\tSRC=%s X=%f Y=%f WIDTH=%s HEIGHT=%s ROTATE=%d POS=%ld TRANSPARENT=%s", Text(src), x, y,
            Text(width), Text(height), rotate, static_cast<long>(pos), Flag(transparent));
    if (RefuseMissing("IMAGE", {{"SRC", src}}))
        return false;
    return RunBegin("PAGE", "IMAGE", [&] {
        const CImage image(x, y, width, height, rotate);
        return DrawImage(src, image, pos, transparent);
    });
}

bool CMyPDFDriver::DrawImage(const char* src, const CImage& image, int32_t pos, bool transparent)
{
    // The key comes from the file itself, so a missing file fails before the page is prepared.
    CPDFDupObjHintCacheKey file;
    if (!CPDFDupObjHintCacheKey::CreateFromFile(src, &file)) {
        Fail("file not found: %s", src);
        return false;
    }
    if (!PreparePageForDrawing())
        return false;
    // Positions count from 1 for the caller and from 0 here: POS=1 gives 0, the same index
    // CreateImage passes on.
    const ImageCacheKey key(file, pos - 1, transparent);
    ImageCacheValue cached;
    CPDFName name("");
    if (imageCache_.Find(key, &cached)) {
        // Size and rotation are not part of the key, so a hit still has to check this call's
        // arguments against the cached matrix.
        if (!CheckImageArguments(image, cached))
            return false;
        if (!AddXObjectRef("Im", cached.image, name)) {
            Fail("cannot define PDF ImageXObject: %s", name.GetText());
            return false;
        }
    } else if (!CreateImage(src, image, pos, transparent, key, cached, name)) {
        return false;
    }
    CPDFGraphObjs content;
    StartPlacedContent(content);
    image.Draw(content, name.GetText(), cached.matrix);
    return AddPlacedContent(content, true);
}

bool CMyPDFDriver::CheckImageArguments(const CImage& image, const ImageCacheValue& value)
{
    TempString invalid;
    if (!image.FindInvalidArgument(value.matrix[0], value.matrix[3], invalid))
        return true;
    Fail("invalid IMAGE argument: %s", invalid.GetText());
    return false;
}

// Fills made in two stages: the matrix first, which the argument check needs, then the reference
// once the page's resources take the object.
bool CMyPDFDriver::CreateImage(const char* src, const CImage& image, int32_t pos, bool transparent,
                               const ImageCacheKey& key, ImageCacheValue& made, CPDFName& name)
{
    CPDFMatrix geometry;
    std::unique_ptr<CPDFImageXObj> xobject =
        CPDFImageXObj::CreateImageXObj(src, doc_.get(), static_cast<long>(pos) - 1, geometry, transparent);
    if (!xobject) {
        FailWithDocRecord("cannot create PDF ImageXObject: %s", src);
        return false;
    }
    geometry.GetValues(made.matrix);
    // Arguments are checked before the image is stored: a refused call adds nothing.
    if (!CheckImageArguments(image, made))
        return false;
    // The order matters: the name is chosen while xobject is still held, before the move gives it
    // away.
    if (!OwnResourceCategory("XObject") || !pageResources_->GetUniqueName(name, *xobject) ||
        !pageResources_->AddResource(name, std::move(xobject), &made.image)) {
        FailWithDocRecord("cannot define PDF ImageXObject: %s", name.GetText());
        return false;
    }
    // Cached last, so a failed attempt leaves no entry for later calls to find.
    imageCache_.Insert(key, made);
    return true;
}

bool CMyPDFDriver::EndImage()
{
    LogEnd("End IMAGE", false);
    return RunEnd("IMAGE", [] { return true; });
}
