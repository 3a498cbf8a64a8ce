// CSecurity: passwords and the permission word of a SECURITY element.
#include "vesk/CSecurity.h"

#include <cstring>
#include <random>
#include <string>

namespace {

// A permission keyword and the bit of the permission word it clears.
struct PermissionBit
{
    const char* keyword;
    uint32_t bit;
};
constexpr PermissionBit kPermissionBits[] = {
    {"NOPRINT", 4},
    {"NOEDIT", 8},
    {"NOCOPY", 16},
    {"NOEDITNOTES", 32},
};

// Random owner passwords: this many characters of the alphabet below (about 190 bits),
// at least the 32 bytes the standard security handler pads every password to.
constexpr size_t kRandomPasswordLength = 32;
constexpr char kPasswordAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string RandomPassword()
{
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof kPasswordAlphabet - 2);
    std::string password;
    for (size_t i = 0; i < kRandomPasswordLength; ++i)
        password += kPasswordAlphabet[pick(source)];
    return password;
}

}  // namespace

CSecurity::CSecurity(const char* userPassword, const char* ownerPassword)
{
    userPassword_.AssignCStr(userPassword ? userPassword : "");
    if (ownerPassword && *ownerPassword)
        ownerPassword_.AssignCStr(ownerPassword);
    else
        ownerPassword_.AssignCStr(RandomPassword().c_str());
}

CSecurity::~CSecurity() = default;

void CSecurity::SetPermission(const char* keyword)
{
    if (!keyword)
        return;
    for (const PermissionBit& row : kPermissionBits) {
        if (std::strcmp(keyword, row.keyword) == 0)
            permission_ &= ~row.bit;
    }
}
