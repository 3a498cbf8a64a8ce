// pdfcheck: the reader check. Opens each PDF given with the empty password,
// loads every indirect object of every revision, prints "ok FILE" or
// "error FILE: message" per file and exits non-zero when any failed.
#include <exception>
#include <new>
#include <string>

#include "ReaderCheck.h"
#include "pdfdoc/CPDFDoc.h"

namespace {

// The error message of the file, empty when it opens and every object loads.
std::string Check(const char* path)
{
    try {
        CPDFDoc doc;
        if (!doc.Open("", nullptr, path))
            return readercheck::Describe(doc.GetError());
        std::string message = readercheck::LoadEveryObject(doc);
        doc.Close();
        return message;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return std::string("unexpected failure: ") + error.what();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return readercheck::CheckFiles(argc, argv, "pdfcheck", Check);
}
