// CPDF3DStream and the dictionaries of 3D annotations that hang from it:
// views and their parts (projection, background, render mode, lighting,
// cross sections, nodes), the animation style and the activation.
#pragma once

#include <memory>

#include "document/CPDFPlainDicts.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"
#include "object/CPDFStream.h"

class CPDF3DAnimationStyle;
class CPDF3DBackground;
class CPDF3DLightingScheme;
class CPDF3DProjection;
class CPDF3DRenderMode;

// The 3D data stream (U3D or PRC, kept as the file holds it): VA its views, AN its animation style.
class CPDF3DStream : public CPDFDocStruct, public CPDFStream
{
public:
    static constexpr int kStructId = 35;

    CPDF3DStream();
    ~CPDF3DStream() override;

    // Type absent or the name 3D; Subtype a name.
    static bool Is3DStream(CPDFDoc* doc, const CPDFStream& stream);
    bool Load(CPDFDoc* doc, CPDFStream& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    CPDFObject* Get_VA(CPDFObjRef* reference = nullptr) const;
    VESK_KEY_ACCESSORS(CPDF3DAnimationStyle, AN);
};

// A view: XN (required) and IN texts, P, BG, RM, LS typed, the elements of SA and NA typed.
class CPDF3DView : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 36;

    CPDF3DView();
    ~CPDF3DView() override;

    // Type absent or the name 3DView; XN a string.
    static bool Is3DView(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFObject, XN);
    VESK_KEY_ACCESSORS(CPDFObject, IN);
    VESK_KEY_ACCESSORS(CPDF3DProjection, P);
    VESK_KEY_ACCESSORS(CPDF3DBackground, BG);
    VESK_KEY_ACCESSORS(CPDF3DRenderMode, RM);
    VESK_KEY_ACCESSORS(CPDF3DLightingScheme, LS);
    CPDFObject* Get_SA(CPDFObjRef* reference = nullptr) const;
    CPDFObject* Get_NA(CPDFObjRef* reference = nullptr) const;
};

// An animation style: PC an integer.
class CPDF3DAnimationStyle : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 38;

    CPDF3DAnimationStyle();
    ~CPDF3DAnimationStyle() override;

    // Type absent or the name 3DAnimationStyle.
    static bool Is3DAnimationStyle(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFObject, PC);
};

// The activation 3DA of a 3D annotation.
class CPDF3DActivation : public CPDFPlainDict<CPDF3DActivation, 37>
{
public:
    ~CPDF3DActivation() override;
};

// Subtype a name.
class CPDF3DProjection : public CPDFPlainDict<CPDF3DProjection, 39>
{
public:
    ~CPDF3DProjection() override;
    static bool Is3DProjection(CPDFDoc* doc, const CPDFDict& dict);
};

// Type absent or the name 3DBG.
class CPDF3DBackground : public CPDFPlainDict<CPDF3DBackground, 40>
{
public:
    ~CPDF3DBackground() override;
    static bool Is3DBackground(CPDFDoc* doc, const CPDFDict& dict);
};

// Type absent or the name 3DRenderMode; Subtype a name.
class CPDF3DRenderMode : public CPDFPlainDict<CPDF3DRenderMode, 41>
{
public:
    ~CPDF3DRenderMode() override;
    static bool Is3DRenderMode(CPDFDoc* doc, const CPDFDict& dict);
};

// Type absent or the name 3DLightingScheme; Subtype a name.
class CPDF3DLightingScheme : public CPDFPlainDict<CPDF3DLightingScheme, 42>
{
public:
    ~CPDF3DLightingScheme() override;
    static bool Is3DLightingScheme(CPDFDoc* doc, const CPDFDict& dict);
};

// Type absent or the name 3DCrossSection.
class CPDF3DCrossSection : public CPDFPlainDict<CPDF3DCrossSection, 43>
{
public:
    ~CPDF3DCrossSection() override;
    static bool Is3DCrossSection(CPDFDoc* doc, const CPDFDict& dict);
};

// Type absent or the name 3DNode; O absent or a number, V absent or a
// boolean, M absent or an array.
class CPDF3DNode : public CPDFPlainDict<CPDF3DNode, 44>
{
public:
    ~CPDF3DNode() override;
    static bool Is3DNode(CPDFDoc* doc, const CPDFDict& dict);
};
