// CBrcdParam: clearing a parameter record, the kinds' defaults, the text font's
// ascent and descent from the installed family; the kinds by name.
#include "CBrcdParam.h"

#include <cstring>

#include "BarcodeTables.h"
#include "fontfile/OldTTFInfo.h"

void CBrcdParam::Clear()
{
    // Clearing by bytes requires BrcdParamData to stay a plain record; a member such as
    // std::string would be corrupted.
    std::memset(data_, 0, sizeof *data_);
}

bool CBrcdParam::SetDefaults(int kind)
{
    if (kind < 0 || kind >= BarcodeTables::kKinds)
        return false;
    const BarcodeTables::ParamDefaults& defaults = BarcodeTables::kParamDefaults[kind];
    // Fields not assigned below, such as bearerWidth, barReduction, transparent and prefixChar,
    // keep the zero set here.
    Clear();
    data_->module = defaults.module;
    data_->wideRatio = defaults.wideRatio;
    data_->charGap = defaults.charGap;
    data_->barHeight = defaults.barHeight;
    data_->guardHeight = defaults.guardHeight;
    data_->quietLeft = defaults.quietLeft;
    data_->quietRight = defaults.quietRight;
    data_->checkDigit = defaults.checkDigit;
    data_->dispChar = defaults.dispChar;
    // Copies at most 255 characters; the last byte is still zero from Clear, so a cut name stays
    // terminated.
    std::strncpy(data_->fontName, defaults.fontName, sizeof data_->fontName - 1);
    data_->dispStartStop = defaults.dispStartStop;
    data_->textPosition = 1;
    data_->textHeight = defaults.textHeight;
    data_->fontWidth = defaults.fontWidth;
    data_->fontHeight = defaults.fontHeight;
    data_->margin = defaults.margin;
    // Lengths are multiplied by the scales, so leaving them at zero would collapse the symbol.
    data_->scaleX = 1.0f;
    data_->scaleY = 1.0f;
    return true;
}

void CBrcdParam::GetFontMetrics(float& ascent, float& descent, CBrcdFontMetrics* known) const
{
    ascent = 0;
    descent = 0;
    if (!data_->dispChar)
        return;
    CBrcdFontMetrics once;
    int32_t fontAscent = 0;
    int32_t fontDescent = 0;
    // Without a shared cache the local one serves this call alone, and the font is looked up again
    // next time.
    if (!(known ? known : &once)->Find(data_->fontName, fontAscent, fontDescent))
        return;
    // Font units are scaled to the font height: with an em of 1000, an ascent of 800 at height 5
    // gives 4 mm.
    ascent = static_cast<float>(fontAscent) * data_->fontHeight / OldTTFInfo::kEmHeight;
    descent = static_cast<float>(fontDescent) * data_->fontHeight / OldTTFInfo::kEmHeight;
}

bool CBrcdFontMetrics::Find(const char* fontName, int32_t& ascent, int32_t& descent)
{
    auto found = known_.find(fontName);
    if (found == known_.end()) {
        Metrics metrics = {false, 0, 0};
        std::unique_ptr<OldTTFInfo> face = OldTTFInfo::DefineByName(nullptr, fontName);
        const OldTTFInfo::OutlineTextMetrics* outline = face ? face->GetOutlineTextMetrics() : nullptr;
        // A missing face or an otmSize of 0 leaves the entry marked not found with zero metrics.
        // That entry is stored too, so a failed name is not searched for again until Clear.
        if (outline && outline->otmSize != 0)
            metrics = {true, outline->otmMacAscent, outline->otmMacDescent};
        found = known_.emplace(fontName, metrics).first;
    }
    ascent = found->second.ascent;
    descent = found->second.descent;
    return found->second.found;
}

int GetBrcdType(const char* name)
{
    if (!name || !*name)
        return -1;
    for (int kind = 0; kind < BarcodeTables::kKinds; ++kind) {
        // The index of the matching name is the kind itself, so kKindNames must follow the order
        // of BrcdKind.
        if (std::strcmp(name, BarcodeTables::kKindNames[kind]) == 0)
            return kind;
    }
    return -1;
}

bool InitBrcdParam(int kind, BrcdParamData* record)
{
    // The null test comes first because SetDefaults writes through the pointer unchecked.
    return record && CBrcdParam(record).SetDefaults(kind);
}
