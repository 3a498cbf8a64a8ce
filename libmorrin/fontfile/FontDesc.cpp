// FontDesc: filling the built-in descriptor values by name.
#include "FontDesc.h"

#include <cstring>

#include "FontDataTables.h"

// Copies one row of the built-in descriptor table into the object when the name matches exactly.
// Fields the table lacks, such as avgWidth and charSet, keep their former values, and so does the
// whole object when no row matches.
FontDesc::FontDesc() = default;

FontDesc::~FontDesc() = default;

bool FontDesc::DefineByName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const BuiltInFontDesc& desc : kBuiltInFontDescs) {
        if (std::strcmp(desc.fontName, name) != 0)
            continue;
        ascent = desc.ascent;
        capHeight = desc.capHeight;
        descent = desc.descent;
        flags = desc.flags;
        std::memcpy(fontBBox, desc.fontBBox, sizeof(fontBBox));
        fontName.AssignCStr(desc.fontName);
        italicAngle = desc.italicAngle;
        stemV = desc.stemV;
        stemH = desc.stemH;
        xHeight = desc.xHeight;
        // The length comes from the member, so the table's array must keep the same size.
        std::memcpy(panose, desc.panose, sizeof(panose));
        language.AssignCStr(desc.language);
        fontFamily.AssignCStr(desc.fontFamily);
        fontStretch.AssignCStr(desc.fontStretch);
        fontWeight = desc.fontWeight;
        return true;
    }
    return false;
}

bool FontDesc::HasPanose() const
{
    // The two family class bytes count as well, so a class alone gives true.
    for (uint8_t byte : panose) {
        if (byte)
            return true;
    }
    return false;
}
