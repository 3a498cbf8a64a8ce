// CPDFType0CIDFont: composite fonts made from CID-keyed AFM metrics, and the
// W array built from the metrics.
#include <cstdlib>
#include <cstring>
#include <string>

#include "CPDFCIDFont.h"
#include "CPDFCIDSysInfo.h"
#include "CPDFFontDesc.h"
#include "CPDFType0Font.h"
#include "FontTyping.h"
#include "file/CPDFLib.h"
#include "fontfile/AFMFile.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

using namespace fonttyping;

namespace {

constexpr const char* kClassName = "CPDFType0CIDFont";
constexpr int32_t kDefaultWidth = 1000;

// Registry, ordering and supplement of a character set "Registry-Ordering-Supplement".
struct Collection
{
    std::string registry;
    std::string ordering;
    int supplement = 0;
};

bool SplitCollection(const TempString& characterSet, Collection* out)
{
    std::string text = characterSet.ToString();
    size_t first = text.find('-');
    size_t last = text.rfind('-');
    if (first == std::string::npos || first == last)
        return false;
    out->registry = text.substr(0, first);
    out->ordering = text.substr(first + 1, last - first - 1);
    out->supplement = std::atoi(text.c_str() + last + 1);
    return true;
}

// The runs of W as its builder keeps them while walking the metrics.
class WidthRuns
{
public:
    WidthRuns(CPDFDoc* doc, CPDFArray& w) : doc_(doc), w_(w) {}

    void Add(int cid, int width)
    {
        if (!hasPrevious_) {
            if (width == defaultWidth)
                return;
        } else if (width == previousWidth_) {
            CloseList();
            if (!rangeOpen_) {
                rangeOpen_ = true;
                rangeFirst_ = previousCID_;
                rangeWidth_ = previousWidth_;
            }
        } else if (rangeOpen_) {
            CloseRange();
        } else {
            ListAppend(previousCID_, previousWidth_);
        }
        hasPrevious_ = true;
        previousCID_ = cid;
        previousWidth_ = width;
    }

    void Finish()
    {
        if (!hasPrevious_)
            return;
        if (rangeOpen_) {
            CloseRange();
            return;
        }
        ListAppend(previousCID_, previousWidth_);
        CloseList();
    }

    int32_t defaultWidth = kDefaultWidth;

private:
    void Push(std::unique_ptr<CPDFObject> value)
    {
        if (!w_.PushObj(doc_, std::move(value)))
            CPDFTyping::ThrowEmpty();
    }
    void ListAppend(int cid, int width)
    {
        if (!list_) {
            list_ = std::make_unique<CPDFArray>();
            listFirst_ = cid;
        }
        if (!list_->PushObj(doc_, NewInt(width)))
            CPDFTyping::ThrowEmpty();
    }
    void CloseList()
    {
        if (!list_)
            return;
        Push(NewInt(listFirst_));
        Push(std::move(list_));
    }
    void CloseRange()
    {
        Push(NewInt(rangeFirst_));
        Push(NewInt(previousCID_));
        Push(NewInt(rangeWidth_));
        rangeOpen_ = false;
    }

    CPDFDoc* doc_;
    CPDFArray& w_;
    bool hasPrevious_ = false;
    int previousCID_ = 0;
    int previousWidth_ = 0;
    bool rangeOpen_ = false;
    int rangeFirst_ = 0;
    int rangeWidth_ = 0;
    std::unique_ptr<CPDFArray> list_;
    int listFirst_ = 0;
};

} // namespace

std::unique_ptr<CPDFFont> CPDFType0CIDFont::CreateFont(CPDFDoc* doc, const CPDFName& fontName,
                                                       const CPDFName& encodingName)
{
    CPDFLib* lib = doc ? doc->GetLib() : nullptr;
    return Report(doc, kClassName, "CreateFont", std::unique_ptr<CPDFFont>(), [&]() -> std::unique_ptr<CPDFFont> {
        TempString cmapName;
        if (encodingName.GetLength() > 0)
            cmapName.AssignCStr(encodingName.GetText());
        else if (lib)
            cmapName.Format("%s-H", lib->GetHostCMapName().GetText());
        AFMFile* metrics = lib ? lib->GetAFMFile(fontName.GetText()) : nullptr;
        if (!metrics)
            ThrowMessage(kClassName, "CreateFont", 3, "AFM file not found: %s", fontName.GetText());
        Collection collection;
        if (!metrics->isCIDFont || !SplitCollection(metrics->characterSet, &collection))
            ThrowMessage(kClassName, "CreateFont", 3, "invalid AFM file: %s", fontName.GetText());
        if (!lib->GetCMapFile(cmapName))
            ThrowMessage(kClassName, "CreateFont", 3, "CMap file not found: %s", cmapName.GetText());
        // The collection of the metrics, which the built-in Japanese CMaps share.
        auto sysInfo = std::make_unique<CPDFCIDSysInfo>();
        if (!sysInfo->Create(doc, *CPDFString::CreateFromText(collection.registry.c_str()),
                             *CPDFString::CreateFromText(collection.ordering.c_str()), CPDFInt(collection.supplement)))
            return nullptr;
        std::unique_ptr<CPDFFontDesc> desc =
            CPDFFontDesc::CreateFromAFM(doc, CPDFName(metrics->fontName.GetText()), metrics);
        auto descendant = std::make_unique<CPDFType0CIDFont>();
        if (!desc || !descendant->Create(doc, metrics->fontName.GetText(), std::move(sysInfo), std::move(desc)) ||
            !Set(*descendant, doc, "DW", NewInt(kDefaultWidth)) ||
            !Set(*descendant, doc, "W", std::make_unique<CPDFArray>()))
            return nullptr;
        auto descendants = std::make_unique<CPDFArray>();
        if (!descendants->PushObj(doc, std::move(descendant), true))
            return nullptr;
        TempString baseFont;
        baseFont.Format("%s-%s", metrics->fontName.GetText(), cmapName.GetText());
        auto font = std::make_unique<CPDFType0Font>();
        if (!font->Create(doc, baseFont.GetText(), std::move(descendants), cmapName.GetText()) ||
            !font->CreateWidths())
            return nullptr;
        return font;
    });
}

bool CPDFType0CIDFont::Create(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFCIDSysInfo> sysInfo,
                              std::unique_ptr<CPDFFontDesc> desc)
{
    CPDFObjRef sysInfoRef;
    CPDFObjRef descRef;
    return CPDFFont::Create(doc, baseFont) && Set(*this, doc, "CIDSystemInfo", std::move(sysInfo), true, &sysInfoRef) &&
           Set_FontDescriptor(std::move(desc), true, &descRef) && Set_Subtype("CIDFontType0");
}

bool CPDFType0CIDFont::CreateWidths()
{
    CPDFDoc* doc = GetOwner();
    CPDFName* baseFont = Get_BaseFont();
    CPDFLib* lib = doc ? doc->GetLib() : nullptr;
    AFMFile* metrics = baseFont && lib ? lib->GetAFMFile(baseFont->GetText()) : nullptr;
    if (!metrics || !metrics->isCIDFont)
        return false;
    return Report(doc, kClassName, "CreateWidths", false, [&] {
        if (!Get_DW() && !Set(*this, doc, "DW", NewInt(kDefaultWidth)))
            CPDFTyping::ThrowEmpty();
        CPDFObjRef reference;
        CPDFArray* w = Get_W(&reference);
        if (!w) {
            if (!Set(*this, doc, "W", std::make_unique<CPDFArray>()))
                CPDFTyping::ThrowEmpty();
            w = Get_W();
        } else {
            if (reference.IsValid() && !doc->UpdateObj(reference))
                CPDFTyping::ThrowEmpty();
            for (int index = w->GetCount() - 1; index >= 0; --index)
                w->RemoveObj(doc, index);
        }
        WidthRuns runs(doc, *w);
        runs.defaultWidth = Get_DW() ? Get_DW()->GetInt() : kDefaultWidth;
        const AFMFile::CIDMetrics& byCID = metrics->GetCIDMetrics();
        for (int cid = metrics->NextCID(0); cid >= 0; cid = metrics->NextCID(cid))
            runs.Add(cid, (*byCID.At(cid))->horizontalAdvance);
        runs.Finish();
        return true;
    });
}
