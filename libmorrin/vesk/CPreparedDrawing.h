// CPreparedDrawing: what a row draws on a prepared copy of a template page, held apart
// from the copy (which has no page object) until the copy is written from its text.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "object/CPDFArray.h"
#include "object/CPDFObject.h"

class CPDFDict;
class CPDFDoc;
class CPDFPage;
class CPDFResDict;
class CPDFStream;
class Store;

// A copy of value for another holder in the same document: dictionaries and arrays
// are copied, references stay references to the same objects and are never followed
// (what they name may be written out already). Typed values become plain ones, which
// write the same. Null when value nests too deep or holds a stream.
std::unique_ptr<CPDFAtom> CopyKeepingReferences(const CPDFAtom& value, int depth = 0);
// The same, each reference replaced by what map makes of it (null: the copy fails).
using ReferenceMap = std::function<std::unique_ptr<CPDFAtom>(const CPDFObjRef&)>;
std::unique_ptr<CPDFAtom> CopyMappingReferences(const CPDFAtom& value, const ReferenceMap& map, int depth = 0);
// A resource dictionary of doc with a copy of each entry of resources, as above; null
// when an entry cannot be copied.
std::unique_ptr<CPDFResDict> CopyResourcesKeepingReferences(CPDFDoc& doc, const CPDFDict& resources);

class CPreparedDrawing
{
public:
    CPreparedDrawing();
    ~CPreparedDrawing();
    CPreparedDrawing(const CPreparedDrawing&) = delete;
    CPreparedDrawing& operator=(const CPreparedDrawing&) = delete;

    // Starts the drawing of a row on a copy whose own Contents and Resources entries
    // are contents and resources (as the copy holds them: references to shared objects
    // stay references). False, nothing started, unless Contents is a direct array and
    // Resources a dictionary, as a merged copy has them: the copy is then drawn on as
    // objects.
    bool Start(CPDFDoc& doc, const CPDFAtom* contents, const CPDFAtom* resources);
    bool IsStarted() const { return resources_ != nullptr; }
    // Forgets the row's drawing; what it wrote stays in the document.
    void Clear();

    // The page's resources for the drawing elements to add to, as a copy drawn on as
    // objects gets them: a dictionary of its own with the entries of the copy's.
    CPDFResDict* GetResources() const { return resources_.get(); }
    // Writes stream (encoded) as a new object of the document and names it in the
    // page's Contents after (atEnd) or before what the page shows; false with the
    // document's record.
    bool AddContents(const CPDFStream& stream, bool atEnd);

    // The drawing is complete: the resources are written as an object of their own (a
    // page drawn on as objects has them so), under a number taken now. False with the
    // document's record.
    bool Finish();
    bool IsFinished() const { return resourcesRef_.IsValid(); }
    // The page's whole Contents and Resources entry lines, as the page's text holds them
    // (Resources once finished).
    void WriteContents(Store& out) const;
    void WriteResources(Store& out) const;
    // After the copy is written: the objects the resources name are handed over to the
    // writer as a page's release hands them (written and freed when they may go).
    bool Release();
    // The drawing goes into page, the copy merged as objects after all (its Contents a
    // direct array): the streams join its Contents, the resources become its own (named
    // by reference once finished, their objects released). False when page's Contents
    // is not such an array.
    bool MoveTo(CPDFPage& page);

private:
    CPDFDoc* doc_ = nullptr;
    std::unique_ptr<CPDFResDict> resources_;
    // The resources' number once they are written.
    CPDFObjRef resourcesRef_;
    // The page's Contents as written, and the streams added to it (at the end or not).
    CPDFArray contents_;
    std::vector<std::pair<CPDFObjRef, bool>> added_;
};
