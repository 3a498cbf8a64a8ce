/* libvesk.so opened late by dlopen, as a program that loads plug-ins or a script's foreign-function
   module opens it: the library loads (its thread-local data asks for no room fixed at start-up)
   and merges a page through the functions it is asked for by name. */
#include <dlfcn.h>
#include <stdio.h>

#include <vesk.h>

typedef VeskHandle (*CreateFunction)(const char*, const char*);
typedef int (*DeleteFunction)(VeskHandle);
typedef int (*BeginVeskFunction)(VeskHandle, const char*, const char*, int, int);
typedef int (*BeginPageFunction)(VeskHandle, const char*, int, float, float);
typedef int (*EndFunction)(VeskHandle);
typedef int (*GetErrorFunction)(VeskHandle, char*);

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s LIBRARY TEMPLATE.pdf OUTPUT.pdf\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    CreateFunction create = (CreateFunction)dlsym(library, "VeskCreate");
    DeleteFunction destroy = (DeleteFunction)dlsym(library, "VeskDelete");
    BeginVeskFunction beginVesk = (BeginVeskFunction)dlsym(library, "VeskBeginVesk");
    BeginPageFunction beginPage = (BeginPageFunction)dlsym(library, "VeskBeginPage");
    EndFunction endPage = (EndFunction)dlsym(library, "VeskEndPage");
    EndFunction endVesk = (EndFunction)dlsym(library, "VeskEndVesk");
    GetErrorFunction getError = (GetErrorFunction)dlsym(library, "VeskGetError");
    if (!create || !destroy || !beginVesk || !beginPage || !endPage || !endVesk || !getError) {
        fprintf(stderr, "dlsym: an export is missing\n");
        return 1;
    }
    VeskHandle vesk = create(NULL, NULL);
    if (!vesk)
        return 1;
    int ok = beginVesk(vesk, argv[3], NULL, 0, 0) && beginPage(vesk, argv[2], 1, 0, 0) && endPage(vesk) &&
             endVesk(vesk);
    if (!ok) {
        char error[VESK_ERROR_SIZE];
        getError(vesk, error);
        fprintf(stderr, "%s\n", error);
    }
    destroy(vesk);
    return ok ? 0 : 1;
}
