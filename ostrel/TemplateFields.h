// TemplateFields: the fully qualified names of the form fields on page 1 of a template,
// read with the class library, and the inset titles that name none of them or stand in
// more than one column.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// The values that give a field with states (a check box, a radio group) a state when
// filled, by the field's fully qualified name (host text).
using TemplateFieldStates = std::map<std::string, std::set<std::string>>;

// What filling does with a value, for the fields that do not show every value, by their
// fully qualified names (host text).
struct TemplateFieldValues
{
    // Check boxes and radio groups: the values that give them a state.
    TemplateFieldStates states;
    // List boxes and combo boxes that take no typed text: the values they show as chosen.
    TemplateFieldStates options;
    // Push buttons and signature fields, which no value fills.
    std::set<std::string> valueless;
    // Text fields with a MaxLen: the most characters they show (the least of their widgets').
    std::map<std::string, size_t> maxLengths;
};

// The fully qualified names (host text, partial names joined by ".") of the fields on page 1
// of the template at path, as the library's FIELD element matches its titles against them,
// and, when values is given, what the fields that do not show every value take. False when
// the template cannot be opened or its page 1 cannot be read. tableRebuilt, when given,
// tells whether the template was damaged and read by rebuilding its cross-reference table.
bool ReadTemplateFieldNames(const std::string& path, std::set<std::string>* names,
                            TemplateFieldValues* values = nullptr, bool* tableRebuilt = nullptr);

// What a title of the title row is told for: it names no field, or it stands in more than
// one column (the last column's value is the one filled).
struct TitleWarning
{
    enum Kind { kUnmatched, kDuplicate };
    Kind kind;
    size_t column;  // the title's first column, from 0
};

// The first at most maxWarnings warnings of the non-empty titles, in the order of their
// first columns (unmatched before duplicate in one column), each title told once for each
// kind; *more receives how many warnings were left out. Titles are looked up in names
// when it is given. The memory needed grows with the titles, never with the warnings told.
std::vector<TitleWarning> TitleWarnings(const std::vector<std::string>& titles, const std::set<std::string>* names,
                                        size_t maxWarnings, size_t* more);

}  // namespace ostrel
