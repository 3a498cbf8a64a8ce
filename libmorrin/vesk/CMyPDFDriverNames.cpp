// CMyPDFDriver: the NAMES, NAMETREE, JSTREEITEM, AA and AAACTION elements.
// NAMES gives the catalog a name dictionary and AA the page an empty
// additional-actions dictionary; the others are nested and logged, and their
// text is dropped: the library writes no document scripts or page actions.
#include "document/CPDFCatalog.h"
#include "document/CPDFNameDict.h"
#include "document/CPDFPage.h"
#include "interactive/CPDFAction.h"
#include "interactive/CPDFAddActDict.h"
#include "vesk/CAddAct.h"
#include "vesk/CMyPDFDriver.h"
#include "vesk/CMyPDFDriverFrame.h"

CAddAct::CAddAct() = default;
CAddAct::~CAddAct() = default;

bool CMyPDFDriver::BeginNames()
{
    LogLine("Begin NAMES");
    return RunBegin("VESK", "NAMES", [&] {
        if (!catalog_)
            return false;
        if (catalog_->GetObj(doc_.get(), "Names"))
            return true;
        auto names = std::make_unique<CPDFNameDict>();
        names->SetOwner(doc_.get());
        return catalog_->Set_Names(std::move(names), true);
    });
}

bool CMyPDFDriver::EndNames()
{
    LogEnd("End NAMES", false);
    return RunEnd("NAMES", [] { return true; });
}

bool CMyPDFDriver::BeginNameTree(const char* type)
{
    LogLine("Begin NAMETREE");
    LogLine("\tTYPE=%s", Text(type));
    if (RefuseMissing("NAMETREE", {{"TYPE", type}}))
        return false;
    return RunBegin("NAMES", "NAMETREE", [] { return true; });
}

bool CMyPDFDriver::EndNameTree()
{
    LogEnd("End NAMETREE", false);
    return RunEnd("NAMETREE", [] { return true; });
}

bool CMyPDFDriver::BeginJSTreeItem(const char* name, const char* src)
{
    LogLine("Begin JSTREEITEM");
    LogLine("\tNAME=%s SRC=%s", Text(name), Text(src));
    if (RefuseMissing("JSTREEITEM", {{"NAME", name}}))
        return false;
    return RunBegin("NAMETREE", "JSTREEITEM", [] { return true; });
}

bool CMyPDFDriver::EndJSTreeItem()
{
    LogEnd("End JSTREEITEM", true);
    return RunEnd("JSTREEITEM", [&] {
        characters_.Clear();
        return true;
    });
}

bool CMyPDFDriver::BeginAA()
{
    LogLine("Begin AA");
    return RunBegin("PAGE", "AA", [&] {
        // The copy is changed: a prepared copy becomes objects and is no pattern for later ones.
        if (!MergePendingPage())
            return false;
        preparable_ = false;
        if (!page_)
            return false;
        auto actions = std::make_unique<CPDFAddActDict>();
        actions->SetOwner(doc_.get());
        if (!page_->Set_AA(std::move(actions), true))
            return false;
        addAct_ = std::make_unique<CAddAct>();
        return true;
    });
}

bool CMyPDFDriver::EndAA()
{
    LogEnd("End AA", false);
    return RunEnd("AA", [&] {
        addAct_.reset();
        return true;
    });
}

bool CMyPDFDriver::BeginAAAction(const char* type, const char* subtype, const char* src)
{
    LogLine("Begin AAAction");
    LogLine("\tTYPE=%s SUBTYPE=%s SRC=%s", Text(type), Text(subtype), Text(src));
    if (RefuseMissing("AAACTION", {{"TYPE", type}, {"SUBTYPE", subtype}}))
        return false;
    return RunBegin("AA", "AAACTION", [] { return true; });
}

bool CMyPDFDriver::EndAAAction()
{
    LogEnd("End AAAction", true);
    return RunEnd("AAACTION", [&] {
        characters_.Clear();
        return true;
    });
}
