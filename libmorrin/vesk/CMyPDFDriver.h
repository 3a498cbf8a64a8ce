// CMyPDFDriver: the object behind a handle of the element interface: the
// element stack, one handler per Begin and End call, the output document and
// the caches that later pages reuse.
//
// The handlers are split by element over CMyPDFDriver.cpp (frame, VESK),
// CMyPDFDriverPage.cpp (PAGE), CMyPDFDriverField.cpp (FIELD, FATTR),
// CMyPDFDriverFill.cpp (field filling at End PAGE), CMyPDFDriverSecurity.cpp
// (SECURITY, PERMISSION), CMyPDFDriverFont.cpp (FONT), CMyPDFDriverLabel.cpp
// (LABEL), CMyPDFDriverImage.cpp (IMAGE), CMyPDFDriverPlace.cpp (PLACE),
// CMyPDFDriverBarcode.cpp (BARCODE, BRCDPARAM), CMyPDFDriverNames.cpp (NAMES,
// NAMETREE, JSTREEITEM, AA, AAACTION), CMyPDFDriverDraw.cpp (what the drawing
// elements share: placement, content, resources) and CMyPDFDriverTrace.cpp
// (the calls that only write the call log).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/XMLFile.h"
#include "document/CPDFDupObjHintCache.h"
#include "interactive/JavaScriptNames.h"
#include "pdfdoc/CPDFDriver.h"
#include "vesk/CAddAct.h"
#include "vesk/CField.h"
#include "vesk/CLabel.h"
#include "vesk/CPreparedDrawing.h"
#include "vesk/CPreparedPage.h"
#include "vesk/CSecurity.h"
#include "vesk/ElementCaches.h"
#include "vesk/barcode/CBrcdParam.h"

class CPDFArray;
class CPDFCatalog;
class CPDFDoc;
class CPDFPage;
class CPDFResDict;
class CPDFObject;
class CPDFDict;
class CPDFField;
class CPDFFont;
class CPDFGraphObjs;
class CPDFName;
class CPDFAtom;
class CPDFString;
class CBarcode;
class CImage;
class CPlace;

class CMyPDFDriver : public CPDFDriver, public XMLFile::ContentHandler
{
public:
    // Longest VALUE that a FIELD line of the call log shows; longer ones are written "...".
    static constexpr long kMaxLoggedValue = 256;
    // The call log's threshold.
    static constexpr int kLogThreshold = Log::kInfo;

    // A driver writing to log (borrowed) with its library context made in
    // tempDir (null or empty: the system's); null when the context cannot be made.
    static std::unique_ptr<CMyPDFDriver> Create(Log* log, const char* tempDir);

    explicit CMyPDFDriver(Log* log);
    ~CMyPDFDriver() override;

    // Drops an unfinished document (removing its output file), the element
    // objects and the library context; always true.
    bool Terminate() override { return Close(); }
    bool Close();

    // Keeps text for the innermost element when that collects text.
    void Characters(const char* text, long length);

    bool BeginVesk(const char* pdf, const char* version, bool embedAP, bool embedField);
    bool EndVesk();
    bool BeginPage(const char* src, int32_t pos, float width, float height);
    bool EndPage();
    bool BeginField(const char* title, const char* value);
    bool BeginFieldW(const char* title, const uint16_t* value);
    bool EndField();
    bool BeginFAttr(const char* borderColor, const char* borderType, const char* borderWidth,
                    const char* background, const char* textColor, const char* quadding);
    bool EndFAttr();

    bool BeginSecurity(const char* version, const char* userPassword, const char* ownerPassword);
    bool EndSecurity();
    bool BeginPermission(const char* value);
    bool EndPermission();
    // NAMES and AA give the catalog and the page empty dictionaries; the
    // others are nested and logged, their text dropped.
    bool BeginNames();
    bool EndNames();
    bool BeginNameTree(const char* type);
    bool EndNameTree();
    bool BeginJSTreeItem(const char* name, const char* src);
    bool EndJSTreeItem();
    bool BeginAA();
    bool EndAA();
    bool BeginAAAction(const char* type, const char* subtype, const char* src);
    bool EndAAAction();
    // Drawing elements.
    bool BeginFont(const char* subtype, const char* baseFont, const char* name);
    bool EndFont();
    bool BeginLabel(const char* font, float size, float x, float y, const char* align, const char* valign,
                    float angle, const char* fillColor, const char* strokeColor, const char* rendering);
    bool EndLabel();
    bool BeginImage(const char* src, float x, float y, const char* width, const char* height, int32_t rotate,
                    int32_t pos, bool transparent);
    bool EndImage();
    bool BeginPlace(const char* src, float x, float y, const char* width, const char* height, int32_t rotate,
                    int32_t pos, bool transparent, const char* layer, float alpha);
    bool EndPlace();
    bool BeginBarcode(const char* type, float x, float y, const char* width, const char* height, int32_t rotate);
    bool EndBarcode();
    bool BeginBrcdParam(int32_t checkDigit, int32_t dispChar, bool embedFont, bool transparent);
    bool EndBrcdParam();

    // Calls that only write their call-log lines.
    void TraceBeginImpose(const char* src, float x, float y, float width, float height, int32_t rotate,
                          int32_t pos, const char* align, float offset, float voffset, float scale, float vscale,
                          const char* bleed);
    void TraceBeginQRCode(float x, float y, const char* width, const char* height, int32_t rotate,
                          const char* dataPath);
    void TraceEndQRCode();
    void TraceBeginQrcdParam(const char* version, const char* errorCorrect, const char* encoding,
                             const char* quietZone, const char* cellSize, bool transparent);
    void TraceGenGState(const char* flatness, const char* lineCap, const char* dash, const char* lineJoin,
                        const char* lineWidth, const char* miterLimit);
    void TraceColor(const char* fill, const char* stroke);
    void TracePoint(const char* operation, float x, float y);
    void TraceRect(float x, float y, float width, float height);
    // Writes one line without parameters ("GSAVE", "Begin PATH", ...).
    void TraceLine(const char* line);

    // Records a failure found by the driver or by the boundary around it:
    // the error line and the handle's last error.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- state read by the element handlers and by tests
    CPDFDoc* GetDoc() const { return doc_.get(); }
    CPDFPage* GetCurrentPage() const { return page_; }
    const FieldCache& GetFieldCache() const { return fieldCache_; }
    const TempString& GetCharacters() const { return characters_; }
    float GetPageWidth() const { return pageWidth_; }
    float GetPageHeight() const { return pageHeight_; }
    int32_t GetPageRotation() const { return pageRotation_; }
    // Lower-left x, y and upper-right x, y of the visible page rectangle.
    const float* GetPageBox() const { return pageBox_; }

    // ---- what the drawing elements share (CMyPDFDriverDraw.cpp)

    // The page placement matrix (a b c d e f): the caller's coordinates, points from the
    // lower-left corner of the page as a viewer shows it, onto the page's own space.
    void GetPlacementMatrix(float matrix[6]) const;
    // The environment variable that, set to 0, turns prepared pages off for new drivers.
    static constexpr const char* kPreparedPagesVariable = "VESK_PREPARED_PAGES";

    // Copies of a kept template page after the first ones are written from the page
    // prepared as text when it qualifies (on unless kPreparedPagesVariable is 0); off,
    // every copy is merged as objects. Both write the same document.
    void SetPreparedPages(bool use) { usePreparedPages_ = use; }
    // The current page is a prepared copy not written yet (it has no page object).
    bool IsPagePrepared() const { return pendingPrepared_ != nullptr; }

private:
    // Runs the nesting check and work of a Begin handler: an error record
    // raised inside becomes the last error; on any failure the innermost
    // element is removed when it bears name.
    template <class Work>
    bool RunBegin(const char* parent, const char* name, Work work);
    // Runs the closing check and work of an End handler.
    template <class Work>
    bool RunEnd(const char* name, Work work);
    // Runs work; an error record raised inside becomes the last error and false.
    template <class Work>
    bool Attempt(Work work);

    // One argument a Begin handler cannot do without; an empty text is missing too
    // unless mayBeEmpty.
    struct RequiredArgument
    {
        const char* key;
        const char* value;
        bool mayBeEmpty = false;
    };
    // Records "invalid ELEMENT argument: KEY=" for the first missing argument, so
    // that the call's failure has a text of its own; false when none is missing.
    bool RefuseMissing(const char* element, std::initializer_list<RequiredArgument> arguments);
    // One host text that the library reads as Shift-JIS characters.
    struct HostTextArgument
    {
        const char* key;
        const char* value;
    };
    // Records "invalid ELEMENT argument: KEY: no Shift-JIS character at byte N: XX XX" for
    // the first argument with bytes that Shift-JIS does not read (which converting would
    // drop); false when every one reads whole. A NULL text passes.
    bool RefuseNonShiftJIS(const char* element, std::initializer_list<HostTextArgument> arguments);
    // Records a failure of a library operation: the message, then the lines of record.
    void FailWithRecord(const ErrorRecord& record, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Records a failure of an operation of the output document: the message, the
    // document's failure with its innermost cause appended, then the record's lines.
    void FailWithDocRecord(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the collected text line when there is text, then the End line.
    void LogEnd(const char* line, bool withCharacters);
    // Writes one trace line at the information level.
    void LogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A call-log line would be written: the log is open at the information level.
    // Lines whose text costs work to make are made only then.
    bool IsLogging() const { return log_ && log_->IsOpen() && log_->IsEnabled(Log::kInfo); }

    // VESK
    bool CreateDocument(const char* version);
    bool FinishDocument();
    // Sets NeedAppearances of the interactive form when the catalog has one.
    bool SetNeedAppearances();
    void ClearDocumentCaches();
    void DropDocument();

    // PAGE
    bool OpenOutput();
    bool AddPageFrom(const char* src, int32_t pos);
    // key: the template file's state; null when it could not be read.
    // A template page with a prepared copy becomes the pending page unless merge is set.
    bool MergeTemplatePage(const char* src, int32_t pos, const CPDFDupObjHintCacheKey* key, bool merge = false);
    // The template of src, kept open for the rest of the document under the
    // state of its file; opened when not kept yet or let go of. earlierState: key was
    // taken before this call (at the row's Begin PAGE), so the file is looked at again.
    // Null with the failure recorded.
    CPDFDoc* KeptTemplate(const char* src, const CPDFDupObjHintCacheKey& key, bool earlierState);
    // The kept template of src while its file is still in the state key, opened again
    // when it was let go of; null, with nothing recorded, when it cannot be read.
    CPDFDoc* TemplateAgain(const char* src, const CPDFDupObjHintCacheKey& key);
    // Whether the file src is still in the state key.
    static bool IsInState(const char* src, const CPDFDupObjHintCacheKey& key);
    void CloseTemplates();
    // The prepared copy of the current page gives way to a copy merged as objects.
    bool MergePendingPage();
    // Prepares the current page's template page from the current page when it qualifies.
    void PrepareTemplatePage();
    bool CreateBlankPage(float width, float height);
    bool GetMediaBox();
    bool TakeLastPage(const char* format);
    // TakeLastPage for the page a merge just appended, found by its reference.
    bool TakeMergedPage(const CPDFObjRef& copyRef, const char* format);
    bool WritePage();
    void ResetPage();

    // FIELD and FATTR: opens FIELD and gives the field of title its value by setValue(CField&).
    template <class SetValue>
    bool BeginFieldCommon(const char* title, SetValue setValue);
    void LogFieldLine(const char* title, const char* value);

    // Field filling at End PAGE: writes the field cache into the page's
    // fields and renames them; false only when the walk itself fails.
    bool ProcessFields(CPDFArray* annots);
    // A field renamed at End PAGE: the widget it was filled at, and its full name before
    // (UTF-8), which ProcessFields keeps.
    struct RenamedField
    {
        CPDFField* widget;
        const std::string* before;
    };
    // The nodes above a widget up to the first that holds T (its field's name), the nearest
    // first, read once for the steps of its fill. stale: a step let go of an object of the
    // table since (a value that was a reference), which may have been one of them: they are
    // read anew.
    struct FieldNodes
    {
        std::vector<CPDFDict*> above;
        bool stale = false;
    };
    // What the fill of every page reuses: the buffers of a page's walk, and per place of a
    // widget in the page's annotations the caller's field last found for its name there
    // (a page of the same template has the same names in the same places).
    struct FieldFill
    {
        static constexpr size_t kLeastSlots = 16;
        static constexpr int32_t kFreeSlot = -1;

        // Starts a page of widgets annotations: no name done, room for every one.
        void Start(size_t widgets);
        // The slot of name in the table: where it is when done, else the free slot it takes.
        size_t SlotOf(std::string_view name) const;
        bool IsDone(size_t slot) const { return slots[slot] != kFreeSlot; }
        // Notes name, whose SlotOf is slot, as done; returns the copy kept until the next page.
        const std::string* Done(size_t slot, std::string_view name);

        // The full names of the fields done on the page (UTF-8), the first count of them
        // in use, and an open hash table of their indexes.
        std::vector<std::string> names;
        size_t count = 0;
        std::vector<int32_t> slots;
        std::vector<CPDFString*> partialNames;
        std::vector<RenamedField> renames;
        // The nodes above the widget being filled.
        FieldNodes nodes;
        std::string renamedBytes;
        struct Lookup
        {
            std::string title;
            FieldCache::Hint hint;
        };
        std::vector<Lookup> lookups;
    };
    // The scripts of the page's copy name the fields fill renamed by their full names now;
    // false when storing a script fails.
    bool RenameScriptFields(const FieldFill& fill);
    // The literals of script, read at its first fill and kept (scriptLiterals_).
    const JavaScriptNames::ScriptLiterals& LiteralsOf(std::string_view script);
    // present: whether widget holds AP.
    void DropFieldAppearance(CPDFField& widget, bool present = true);
    // Removes the widget's field value (and a choice's selected indexes) and sets field's.
    // held: the widget's own V as it holds it (null: none); ownName: whether it holds T.
    // nameHolder: the node that holds the widget's T, when found already (null: not yet);
    // nodes: the nodes above the widget up to its field's name, as RemoveRichText read them.
    bool ReplaceFieldValue(const CField& field, CPDFField& widget, CPDFAtom* held, bool ownName, CPDFDict* nameHolder,
                           FieldNodes& nodes);
    // ownName: whether widget holds its name (T) itself; ownRichText: whether it holds RV.
    // nodes: gets the nodes above the widget up to its field's name.
    bool RemoveRichText(CPDFField& widget, bool ownName, bool ownRichText, FieldNodes& nodes);
    bool SetFieldValue(const CField& field, CPDFField& widget, CPDFDict* nameHolder);
    bool ApplyFieldLooks(const CField& field, CPDFField& widget);

    // SECURITY: false (with the message) once the output is being written.
    bool CheckSecurityInTime();

    // FONT
    bool DefineFont(const char* subtype, const char* baseFont, const char* name);
    // Stores reference under name in the page's Font resources, or under a fresh name
    // when name holds another font there already; the name used goes to the page's
    // font names.
    bool AddFontRef(const char* name, const CPDFObjRef& reference);

    // IMAGE
    bool DrawImage(const char* src, const CImage& image, int32_t pos, bool transparent);
    // False (the message recorded) when the image's size arguments cannot size value's image.
    bool CheckImageArguments(const CImage& image, const ImageCacheValue& value);
    // Imports the image, checks the arguments against its size and stores it under a
    // fresh name of the page's XObject resources; nothing is stored on failure.
    bool CreateImage(const char* src, const CImage& image, int32_t pos, bool transparent, const ImageCacheKey& key,
                     ImageCacheValue& made, CPDFName& name);

    // BARCODE
    bool DrawBarcode(CBarcode& barcode, const TempString& data);
    // Makes sure the page's Font resources hold the barcode text font "OCRB".
    bool DefineBarcodeFont(CBarcode& barcode);
    // The name of the document's barcode graphics state in the page's resources,
    // made and stored when the page has none yet.
    bool DefineBarcodeState(TempString& name);

    // PLACE
    bool PlacePage(const char* src, const CPlace& place, int32_t pos, bool transparent, bool background,
                   float alpha);
    // False with the message set when WIDTH or HEIGHT cannot size the placed page.
    bool CheckPlaceArguments(const CPlace& place, const PlaceCacheValue& value);
    // Makes the form of the source page, checks the arguments against its box and stores
    // it under a fresh name of the page's XObject resources; nothing is stored on failure.
    bool CreatePlacedForm(const char* src, const CPlace& place, int32_t pos, bool transparent,
                          const PlaceCacheKey& key, PlaceCacheValue& made, TempString& formName);

    // ---- drawing (CMyPDFDriverDraw.cpp)

    // Makes the current page ready for drawing: a prepared copy stays prepared (its
    // drawing is kept apart) unless its entries do not allow it; a copy merged as
    // objects is prepared from before it changes and gets resources of its own.
    bool PreparePageForDrawing();
    // Starts drawing on the current prepared copy without making it objects; false
    // when its entries do not allow it.
    bool StartPreparedDrawing();
    // The prepared copy's drawing goes into the page merged as objects in its stead.
    bool TakePreparedDrawing();
    // Writes content as a stream of the prepared copy's drawing.
    bool AddPreparedContent(const CPDFGraphObjs& content, bool atEnd);
    // Replaces resources that the page shares with other pages (or inherits) by a
    // dictionary of its own; false when they cannot be read.
    bool OwnPageResources();
    // The category dictionary of the page's own resources, made direct and its own
    // when it is shared; false when it cannot be had.
    bool OwnResourceCategory(const char* category);
    // content := q, cm with the page placement matrix; what the element draws follows.
    void StartPlacedContent(CPDFGraphObjs& content) const;
    // Closes content with Q and adds it to the page after its content (atEnd) or
    // before it; false with the message recorded.
    bool AddPlacedContent(CPDFGraphObjs& content, bool atEnd);
    // Stores reference under a fresh name of prefix in the page's XObject resources;
    // the name goes to name. False (name empty when none was free) on failure.
    bool AddXObjectRef(const char* prefix, const CPDFObjRef& reference, CPDFName& name);
    // A new graphics state with stroke and fill opacity alpha (0 to 1) stored under a
    // fresh "GS" name of the page's ExtGState resources; false on failure.
    bool AddTransparencyState(float alpha, CPDFName& name);
    // The font that name (a FONT element's NAME, else a resource name of the page)
    // stands for in the page's Font resources, its resource name in resourceName; null
    // when there is none.
    CPDFFont* FindPageFont(const char* name, TempString& resourceName);

    std::unique_ptr<CPDFDoc> doc_;
    CPDFCatalog* catalog_ = nullptr;
    CPDFPage* page_ = nullptr;
    float pageBox_[4] = {0, 0, 0, 0};
    CPDFResDict* pageResources_ = nullptr;
    // The page is a copy of a kept template: the objects its annotations name are copies
    // shared through the hint map with the other copies of that template.
    bool pageFromKeptTemplate_ = false;
    int32_t pageRotation_ = 0;
    float pageWidth_ = 0;
    float pageHeight_ = 0;
    TempString outputPath_;
    // Why a failed VeskEndVesk dropped the document, told again by the calls that meet it gone.
    std::string droppedCause_;
    CPDFDupObjHintCache dupObjHintCache_;
    // The templates of the current document, opened once and kept beside
    // their maps in the duplicate-object hint cache, under the same key; null
    // once let go of for a prepared page.
    std::map<CPDFDupObjHintCacheKey, std::unique_ptr<CPDFDoc>> templates_;
    // The templates whose rebuilt cross-reference table the call log told of.
    std::set<std::string> rebuiltTold_;
    // A template page prepared as text, with the shape of its copies.
    struct PreparedTemplatePage
    {
        // Null while the page is not prepared.
        std::unique_ptr<CPreparedPage> page;
        // The page does not qualify, whatever later copies do; the copies tried so far.
        bool settled = false;
        int tries = 0;
        float box[4] = {0, 0, 0, 0};
        int32_t rotation = 0;
    };
    using TemplatePageKey = std::pair<CPDFDupObjHintCacheKey, int32_t>;
    bool usePreparedPages_ = true;
    std::map<TemplatePageKey, PreparedTemplatePage> preparedPages_;
    // The key of the current Begin PAGE's template and of its page's lookup in
    // preparedPages_, kept so that their buffers serve every page.
    CPDFDupObjHintCacheKey pageKey_;
    TemplatePageKey preparedLookup_;
    // The current page when it is a prepared copy still to be written: its template.
    PreparedTemplatePage* pendingPrepared_ = nullptr;
    // What the current row draws on the prepared copy, written with it.
    CPreparedDrawing drawing_;
    TemplatePageKey pendingKey_;
    TempString pendingSource_;
    // The current page was merged from a kept template page not prepared yet: what the
    // document held before the merge, which template page it was, and its annotations.
    bool preparable_ = false;
    CPreparedPage::Before mergeBefore_;
    CPreparedPage::Template mergeTemplate_;
    TemplatePageKey mergeKey_;
    TempString mergeSource_;
    CPDFObjRef pageRef_;
    FieldCache fieldCache_;
    FontCache fontCache_;
    PlaceCache placeCache_;
    ImageCache imageCache_;
    // The barcode graphics state of the document (invalid until its first barcode)
    // and its resource name on the current page (empty until the page's first barcode).
    CPDFObjRef barcodeState_;
    TempString barcodeStateName_;
    std::unique_ptr<CBarcode> barcode_;
    // The barcode text fonts' metrics, looked up once a document.
    CBrcdFontMetrics barcodeFontMetrics_;
    // The page's resources are its own: nothing that other pages hold changes with them.
    bool pageResourcesOwn_ = false;
    // Each NAME that a FONT element gave on this page and the resource name it stands
    // for (another one when NAME already named a font of the page).
    std::map<std::string, std::string> pageFontNames_;
    std::unique_ptr<CSecurity> security_;
    std::unique_ptr<CLabel> label_;
    std::unique_ptr<CAddAct> addAct_;
    bool embedAP_ = false;
    bool embedField_ = false;
    CField* currentField_ = nullptr;
    FieldFill fieldFill_;
    // The string literals of each script a fill renamed, by the script's text: every copy
    // of a template's page holds the same scripts. Cleared with the document's caches;
    // scriptLiteralsBytes_ counts the texts kept.
    std::map<std::string, JavaScriptNames::ScriptLiterals, std::less<>> scriptLiterals_;
    size_t scriptLiteralsBytes_ = 0;
    TempString characters_;
};
