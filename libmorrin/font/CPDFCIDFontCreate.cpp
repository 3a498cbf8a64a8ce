// CPDFType0CIDFont: composite fonts made from CID-keyed AFM metrics, and the
// W array built from the metrics.
#include <string>

#include "CPDFCIDFont.h"
#include "CPDFCIDSysInfo.h"
#include "CPDFFontDesc.h"
#include "CPDFType0Font.h"
#include "FontTyping.h"
#include "font/CPDFFontHost.h"
#include "fontfile/AFMFile.h"
#include "fontfile/CMapFile.h"
#include "object/CPDFName.h"
#include "object/CPDFString.h"

using namespace fonttyping;

namespace {

// Builds composite fonts from CID-keyed metrics and packs the metrics' widths into a W array.
// CreateFont finds metrics and CMap through the font host, fills a descendant by way of Create and
// CreateCID, and passes it to MakeComposite, which seeds DW and an empty W before a CPDFType0Font
// takes the descendant over. CreateWidths refills W later by sending the metrics through WidthRuns
// in CID order. The helpers signal failure by throwing, so their callers run them inside Report.
constexpr const char* kClassName = "CPDFType0CIDFont";
constexpr int32_t kDefaultWidth = 1000;

// The runs of W as its builder keeps them while walking the metrics. CIDs
// without metrics between two metrics close the open run: a list or a range
// covers consecutive CIDs only, so a gap never takes a neighbour's width.
class WidthRuns
{
public:
    WidthRuns(CPDFDoc* doc, CPDFArray& w) : doc_(doc), w_(w) {}

    // Holds each metric back until the next one arrives, since only the next width decides between
    // list and range. With default 1000, the widths 5:500, 6:600, 7:600, 8:600, 9:700 come out as
    // 5 [500] 6 8 600 9 [700].
    void Add(int cid, int width)
    {
        // CIDs must arrive in ascending order: whatever is not the successor of the last CID
        // counts as a gap.
        if (hasPrevious_ && cid != previousCID_ + 1)
            CloseAtGap();
        if (!hasPrevious_) {
            // The default width is left out only at the start or after a gap. Inside a run it is
            // written like other widths, so 5:500, 6:1000 gives 5 [500 1000].
            if (width == defaultWidth)
                return;
        } else if (width == previousWidth_) {
            // The list ends before the previous metric, which was never appended, so the new range
            // can begin at that CID without covering it twice.
            CloseList();
            if (!rangeOpen_) {
                rangeOpen_ = true;
                rangeFirst_ = previousCID_;
                rangeWidth_ = previousWidth_;
            }
        } else if (rangeOpen_) {
            // previousCID_ still names the last CID of the range here; updating it first would
            // stretch the range over the new width.
            CloseRange();
        } else {
            ListAppend(previousCID_, previousWidth_);
        }
        hasPrevious_ = true;
        previousCID_ = cid;
        previousWidth_ = width;
    }

    // Must run once after the last Add, or the metric held back is lost.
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

    // To be set before the first Add, which already compares with it.
    int32_t defaultWidth = kDefaultWidth;

private:
    // Writes out the previous metric with what is open, and starts afresh.
    void CloseAtGap()
    {
        Finish();
        hasPrevious_ = false;
    }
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
        // The move leaves list_ null, which is the mark of no open list.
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
    CPDFFontHost* lib = FontHostOf(doc);
    return Report(doc, kClassName, "CreateFont", std::unique_ptr<CPDFFont>(), [&]() -> std::unique_ptr<CPDFFont> {
        // An encoding name given by the caller wins; otherwise the host's CMap name gets the
        // suffix "-H".
        TempString cmapName;
        if (encodingName.GetLength() > 0)
            cmapName.AssignCStr(encodingName.GetText());
        else if (lib)
            cmapName.Format("%s-H", lib->GetHostCMapName().GetText());
        AFMFile* metrics = lib ? lib->GetAFMFile(fontName.GetText()) : nullptr;
        if (!metrics)
            ThrowMessage(kClassName, "CreateFont", 3, "AFM file not found: %s", fontName.GetText());
        if (!metrics->isCIDFont)
            ThrowMessage(kClassName, "CreateFont", 3, "invalid AFM file: %s", fontName.GetText());
        // lib cannot be null here, because without a host metrics stayed null and the throw above
        // was taken.
        CMapFile* cmap = lib->GetCMapFile(cmapName);
        if (!cmap)
            ThrowMessage(kClassName, "CreateFont", 3, "CMap file not found: %s", cmapName.GetText());
        std::unique_ptr<CPDFFontDesc> desc =
            CPDFFontDesc::CreateFromAFM(doc, CPDFName(metrics->fontName.GetText()), metrics);
        auto descendant = std::make_unique<CPDFType0CIDFont>();
        if (!desc || !descendant->Create(doc, metrics->fontName.GetText(), SysInfoOf(doc, *cmap), std::move(desc)))
            return nullptr;
        TempString baseFont;
        // The composite font carries both names joined by a hyphen, while the descendant keeps the
        // plain metrics name, by which CreateWidths looks the metrics up again.
        baseFont.Format("%s-%s", metrics->fontName.GetText(), cmapName.GetText());
        return MakeComposite(doc, baseFont.GetText(), std::move(descendant), cmapName.GetText());
    });
}

bool CPDFType0CIDFont::Create(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFCIDSysInfo> sysInfo,
                              std::unique_ptr<CPDFFontDesc> desc)
{
    return CreateCID(doc, baseFont, std::move(sysInfo), std::move(desc), "CIDFontType0");
}

bool CPDFCIDFont::CreateCID(CPDFDoc* doc, const char* baseFont, std::unique_ptr<CPDFCIDSysInfo> sysInfo,
                            std::unique_ptr<CPDFFontDesc> desc, const char* subtype)
{
    CPDFObjRef sysInfoRef;
    CPDFObjRef descRef;
    // CPDFFont::Create comes before the setters because it binds the document they work with. The
    // chain stops at the first failure and leaves the entries written so far.
    return sysInfo && desc && CPDFFont::Create(doc, baseFont) &&
           Set_CIDSystemInfo(std::move(sysInfo), true, &sysInfoRef) &&
           Set_FontDescriptor(std::move(desc), true, &descRef) && Set_Subtype(subtype);
}

std::unique_ptr<CPDFCIDSysInfo> CPDFCIDFont::SysInfoOf(CPDFDoc* doc, const CMapFile& cmap)
{
    auto sysInfo = std::make_unique<CPDFCIDSysInfo>();
    if (!sysInfo->Create(doc, *CPDFString::CreateFromText(cmap.registry.GetText()),
                         *CPDFString::CreateFromText(cmap.ordering.GetText()), CPDFInt(cmap.supplement)))
        CPDFTyping::ThrowEmpty();
    return sysInfo;
}

std::unique_ptr<CPDFFont> CPDFCIDFont::MakeComposite(CPDFDoc* doc, const char* baseFont,
                                                     std::unique_ptr<CPDFCIDFont> descendant, const char* cmapName)
{
    // Both entries are set while descendant still owns the font; the push below moves it away.
    if (!descendant->Set_DW(kDefaultWidth) || !descendant->Set_W(std::make_unique<CPDFArray>()))
        CPDFTyping::ThrowEmpty();
    auto descendants = std::make_unique<CPDFArray>();
    if (!descendants->PushObj(doc, std::move(descendant), true))
        CPDFTyping::ThrowEmpty();
    auto font = std::make_unique<CPDFType0Font>();
    if (!font->Create(doc, baseFont, std::move(descendants), cmapName) || !font->CreateWidths())
        CPDFTyping::ThrowEmpty();
    return font;
}

bool CPDFType0CIDFont::CreateWidths()
{
    CPDFDoc* doc = GetOwner();
    CPDFName* baseFont = Get_BaseFont();
    CPDFFontHost* lib = FontHostOf(doc);
    AFMFile* metrics = baseFont && lib ? lib->GetAFMFile(baseFont->GetText()) : nullptr;
    // BaseFont has to name CID-keyed metrics known to the host; otherwise W is left untouched.
    if (!metrics || !metrics->isCIDFont)
        return false;
    return Report(doc, kClassName, "CreateWidths", false, [&] {
        // An existing DW is kept, and the runs are measured against it.
        if (!Get_DW() && !Set_DW(kDefaultWidth))
            CPDFTyping::ThrowEmpty();
        CPDFObjRef reference;
        CPDFArray* w = Get_W(&reference);
        if (!w) {
            if (!Set_W(std::make_unique<CPDFArray>()))
                CPDFTyping::ThrowEmpty();
            w = Get_W();
        } else {
            // A W held by reference is passed to UpdateObj before it changes. The array is then
            // emptied in place, not replaced, so the reference goes on naming it.
            if (reference.IsValid() && !HostOf(doc)->UpdateObj(reference))
                CPDFTyping::ThrowEmpty();
            // Removing from the end keeps the remaining indices valid.
            for (int index = w->GetCount() - 1; index >= 0; --index)
                w->RemoveObj(doc, index);
        }
        WidthRuns runs(doc, *w);
        runs.defaultWidth = Get_DW() ? Get_DW()->GetInt() : kDefaultWidth;
        const AFMFile::CIDMetrics& byCID = metrics->GetCIDMetrics();
        // A negative result from NextCID ends the walk.
        for (int cid = metrics->NextCID(0); cid >= 0; cid = metrics->NextCID(cid))
            runs.Add(cid, (*byCID.At(cid))->horizontalAdvance);
        runs.Finish();
        return true;
    });
}
