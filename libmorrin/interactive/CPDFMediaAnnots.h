// The link, file attachment, sound, movie, screen and 3D annotations: those
// whose entries lead to destinations, actions, files and media.
#pragma once

#include "interactive/CPDFAnnotation.h"

class CPDFAction;
class CPDFAppearChar;
class CPDFMovie;
class CPDFSound;

// Types Dest as an explicit destination, A and PA as actions.
class CPDFLinkAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFLinkAnnot, "Link", 0x2);
    VESK_KEY_ACCESSORS(CPDFObject, Dest);
    VESK_KEY_ACCESSORS(CPDFAction, A);
    VESK_KEY_ACCESSORS(CPDFAction, PA);
};

// Needs FS, a string or a dictionary; a file specification dictionary is typed.
class CPDFFileAttachAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFFileAttachAnnot, "FileAttachment", 0x10000);
    VESK_KEY_ACCESSORS(CPDFObject, FS);
    CPDFObject* Get_Name() const;
};

// Needs a Sound stream.
class CPDFSoundAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFSoundAnnot, "Sound", 0x20000);
    VESK_KEY_ACCESSORS(CPDFSound, Sound);
};

// Needs a Movie dictionary; its A is a movie activation, not an action.
class CPDFMovieAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFMovieAnnot, "Movie", 0x40000);
    VESK_KEY_ACCESSORS(CPDFMovie, Movie);
    VESK_KEY_ACCESSORS(CPDFObject, A);
};

// Types A as an action and MK as appearance characteristics.
class CPDFScreenAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDFScreenAnnot, "Screen", 0x100000);
    VESK_KEY_ACCESSORS(CPDFAction, A);
    VESK_KEY_ACCESSORS(CPDFAppearChar, MK);
};

// Needs a 3DD stream; types 3DD, 3DV and 3DA.
class CPDF3DAnnot : public CPDFAnnotation
{
    VESK_ANNOT_SUBTYPE(CPDF3DAnnot, "3D", 0x400000);
    VESK_KEY_ACCESSORS(CPDFObject, 3DD);
    VESK_KEY_ACCESSORS(CPDFObject, 3DV);
    VESK_KEY_ACCESSORS(CPDFObject, 3DA);
};
