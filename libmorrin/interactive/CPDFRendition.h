// CPDFRendition and CPDFMediaClip, the bases of renditions and media clips
// with their factories, their one concrete kind each (CPDFMediaRend,
// CPDFMediaClipData), and the media permissions CPDFMediaPerm.
#pragma once

#include <cstdint>
#include <memory>

#include "document/CPDFPlainDicts.h"
#include "object/CPDFDict.h"
#include "object/CPDFDocStruct.h"

class CPDFMediaClip;
class CPDFMediaPerm;

// A rendition is at the same time its dictionary; its class fixes a kind
// bit and the kind's name.
class CPDFRendition : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 30;

    ~CPDFRendition() override = 0;

    uint32_t GetKind() const { return kind_; }
    const char* GetKindName() const { return kindName_; }

    // A media rendition loaded from parsed (which it takes over); null when
    // parsed is none or cannot be loaded (parsed then keeps its entries).
    static std::unique_ptr<CPDFRendition> CreateRendition(CPDFDoc* doc, CPDFDict& parsed);
    // The make step of an entry that holds a rendition.
    static std::unique_ptr<CPDFObject> FromParsed(CPDFDoc* doc, CPDFObject& parsed);
    // Type absent or the name Rendition.
    static bool IsRendition(CPDFDoc* doc, const CPDFDict& dict);

    // N as found: a text after loading.
    VESK_KEY_ACCESSORS(CPDFObject, N);

protected:
    CPDFRendition(uint32_t kind, const char* kindName);

private:
    uint32_t kind_;
    const char* kindName_;
};

// S MR: C a media clip.
class CPDFMediaRend : public CPDFRendition
{
public:
    CPDFMediaRend();
    ~CPDFMediaRend() override;

    // IsRendition and S the name MR.
    static bool IsMediaRend(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFMediaClip, C);
};

class CPDFMediaClip : public CPDFDocStruct, public CPDFDict
{
public:
    static constexpr int kStructId = 31;

    ~CPDFMediaClip() override = 0;

    uint32_t GetKind() const { return kind_; }
    const char* GetKindName() const { return kindName_; }

    // A media clip data loaded from parsed; null as for CreateRendition.
    static std::unique_ptr<CPDFMediaClip> CreateMediaClip(CPDFDoc* doc, CPDFDict& parsed);
    static std::unique_ptr<CPDFObject> FromParsed(CPDFDoc* doc, CPDFObject& parsed);
    // Type absent or the name MediaClip.
    static bool IsMediaClip(CPDFDoc* doc, const CPDFDict& dict);

    // The loader renditions and media clips share: takes over parsed's
    // entries, N as a text, then typeKeys.
    template <class Self, class TypeKeys>
    static bool Load(Self& self, CPDFDoc* doc, CPDFDict& parsed, TypeKeys typeKeys)
    {
        return CPDFTyping::Load(self, doc, parsed, [&] {
            TypeN(self, doc);
            typeKeys();
        });
    }

    VESK_KEY_ACCESSORS(CPDFObject, N);

protected:
    CPDFMediaClip(uint32_t kind, const char* kindName);

private:
    static void TypeN(CPDFDict& self, CPDFDoc* doc);

    uint32_t kind_;
    const char* kindName_;
};

// S MCD: D the media data (a file specification or a form XObject; other
// streams stay as read), P the media permissions.
class CPDFMediaClipData : public CPDFMediaClip
{
public:
    CPDFMediaClipData();
    ~CPDFMediaClipData() override;

    // IsMediaClip, S the name MCD, D a dictionary or a stream.
    static bool IsMediaClipData(CPDFDoc* doc, const CPDFDict& dict);
    bool Load(CPDFDoc* doc, CPDFDict& parsed);
    std::unique_ptr<CPDFObject> Duplicate(CPDFDoc* target, CPDFDoc* source) const override;

    VESK_KEY_ACCESSORS(CPDFObject, D);
    VESK_KEY_ACCESSORS(CPDFMediaPerm, P);
};

class CPDFMediaPerm : public CPDFPlainDict<CPDFMediaPerm, 32>
{
public:
    ~CPDFMediaPerm() override;
};
