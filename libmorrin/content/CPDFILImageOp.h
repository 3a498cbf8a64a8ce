// CPDFILImageOp: the three operators of an in-line image, BI, ID (with the image) and EI.
#pragma once

#include <cstdint>
#include <memory>

#include "content/CPDFGraphObj.h"

class CPDFILImage;
class CPDFOpStack;

// The operator code is the state: 0 BI, 1 ID, 2 EI, -1 unset. Only ID holds
// an image, in its first operand slot.
class CPDFILImageOp : public CPDFGraphOp
{
public:
    enum State : int32_t { kBI = 0, kID = 1, kEI = 2 };

    CPDFILImageOp();

    // The parser's factory: BI and EI leave the stack alone; ID builds its
    // image's dictionary from every operand on the stack, bottom first, as
    // key and value pairs. Null for other codes.
    static std::unique_ptr<CPDFILImageOp> CreateFromStack(uint32_t packedCode, CPDFOpStack& stack);

    // "BI"; " EI"; for ID the entries but Length in key order, each followed
    // by a space, "ID " and the data as stored.
    void Serialize(Store& out) const override;
    uint32_t GetCategory() const override;

    int32_t GetState() const { return GetCode(); }
    // The image of an ID element; null otherwise.
    CPDFILImage* GetImage() const;

private:
    void WriteImage(Store& out, const CPDFILImage& image) const;
};
