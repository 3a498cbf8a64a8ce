// Helpers of the form tests: templates opened from PDF text, their page's
// typed annotations.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/CPDFPage.h"
#include "pdfdoc/CPDFDoc.h"
#include "interactive/CPDFAnnotation.h"
#include "object/CPDFArray.h"

namespace formtest {

inline std::string TempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / ("form-" + name)).string();
}

// Objects 1 to 3 are a catalog, its page tree and one page whose Annots
// lists the given annotation numbers; the caller's objects follow as 4, 5 ...
inline std::vector<std::string> OnePage(const std::string& annots, std::vector<std::string> rest,
                                        const std::string& catalogExtra = "")
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Annots [" + annots + "] >>",
    };
    objects.insert(objects.end(), rest.begin(), rest.end());
    return objects;
}

// A template opened from objects; Annot(i) is element i of its page's Annots.
struct Template
{
    CPDFDoc doc;
    CPDFPage* page = nullptr;

    Template(const std::string& name, const std::vector<std::string>& objects)
    {
        std::string path = testsupport::WritePdf(TempPath(name), objects);
        if (doc.Open("", nullptr, path.c_str()))
            page = doc.GetPage(0);
    }

    CPDFObject* Element(int index)
    {
        CPDFArray* annots = page ? page->Get_Annots() : nullptr;
        return annots ? annots->GetObj(&doc, index) : nullptr;
    }

    template <class T = CPDFAnnotation>
    T* Annot(int index)
    {
        return dynamic_cast<T*>(Element(index));
    }
};

} // namespace formtest
