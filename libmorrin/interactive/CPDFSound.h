// CPDFSound, CPDFMovie and CPDFMovieActiv: the sound streams of sound
// annotations and actions, the movie and movie activation dictionaries of
// movie annotations.
#pragma once

#include <memory>

#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

// A stream of sampled sound, its data kept as the file holds it.
class CPDFSound : public CPDFDocStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 33;

    CPDFSound();
    ~CPDFSound() override;

    // Type absent or the name Sound; R a number.
    static bool IsSound(CPDFDoc* doc, const CPDFStream& stream);
    // Takes over the parsed stream whole; C and B as integers.
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFObject, C);
    VESK_KEY_ACCESSORS(CPDFObject, B);
};

// A movie: F (required) a string or a file specification, Rotate an integer.
class CPDFMovie : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 13;

    CPDFMovie();
    ~CPDFMovie() override;

    // F a string or a dictionary.
    static bool IsMovie(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFObject, F);
    VESK_KEY_ACCESSORS(CPDFObject, Rotate);
    VESK_KEY_ACCESSORS(CPDFObject, Poster);
};

// A movie activation: the numbers of the arrays Start, Duration and FWScale as integers.
class CPDFMovieActiv : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 14;

    CPDFMovieActiv();
    ~CPDFMovieActiv() override;

    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_Start(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_Duration(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_FWScale(CPDFObjRef* reference = nullptr) const;
};
