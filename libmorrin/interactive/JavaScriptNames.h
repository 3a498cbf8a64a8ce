// JavaScriptNames: the string literals of a script, found in one pass that skips
// comments, and the script with the literals that name given fields renamed.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace JavaScriptNames {

// Calls visit with the text, in UTF-8, of each string literal ("..." or '...') of script
// that stands outside comments, regular expressions and the text of template literals (the
// code of their substitutions is read as code), and with the offset in script of its
// closing quote. script is text as a PDF text string holds it: UTF-16BE behind FE FF, else
// PDFDocEncoding. Tokens and escapes read as a script engine reads them (\" \' \\ and any
// other character for itself, \xHH, \uHHHH, \u{H...}, octal \0 to \377, \n and the like,
// nothing for a backslash before a line end); a literal with an escape the language refuses,
// or one a line end cuts, is passed over. Linear in script's length.
void ForEachLiteral(const std::string& script, const std::function<void(const std::string&, size_t)>& visit);

// Whether a literal of script has the whole text of a name that isName accepts.
bool NamesAny(const std::string& script, const std::function<bool(const std::string&)>& isName);

// script with each literal whose whole text is a name of renames (old name to new, UTF-8)
// written as that name's new text, in script's own encoding, into renamed; false, renamed
// untouched, when no literal names one that changes. What the new name keeps of the old,
// in order, stays as the literal writes it (an escape stays that escape, so the literal keeps
// its look and a name spelt with escapes keeps them); what it adds is written between, as a
// printable ASCII character or an escape \uHHHH.
bool RenameNames(const std::string& script, const std::map<std::string, std::string>& renames, std::string& renamed);

// The string literals of one script (those ForEachLiteral visits), read once: a script met
// again, as every copy of a page meets its template's scripts, is renamed from them without
// reading its tokens again. Holds nothing of the script's bytes; Rename takes the same
// script again.
class ScriptLiterals
{
public:
    // The new name (UTF-8) of a literal's text (UTF-8), or null when the literal stays.
    using NewName = std::function<const std::string*(const std::string& text)>;

    explicit ScriptLiterals(std::string_view script);
    ~ScriptLiterals();
    ScriptLiterals(ScriptLiterals&&) noexcept;
    ScriptLiterals& operator=(ScriptLiterals&&) noexcept;

    // Whether the script holds a literal at all: one without renames nothing.
    bool Empty() const { return literals_.empty(); }
    // As RenameNames does, for script, the text this was made from: each literal that
    // newName gives a name is written as that name.
    bool Rename(std::string_view script, const NewName& newName, std::string& renamed) const;

private:
    struct Kept;
    std::vector<Kept> literals_;
};

}  // namespace JavaScriptNames
