// TemplateFields: the fully qualified names of the form fields on page 1 of a template,
// read with the class library, and the inset titles that name none of them.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace ostrel {

// The fully qualified names (host text, partial names joined by ".") of the fields on page 1
// of the template at path, as the library's FIELD element matches its titles against them.
// False when the template cannot be opened or its page 1 cannot be read.
bool ReadTemplateFieldNames(const std::string& path, std::set<std::string>* names);

// The non-empty titles that equal no name of names, in the order of the title row, each once.
std::vector<std::string> UnmatchedTitles(const std::vector<std::string>& titles, const std::set<std::string>& names);

}  // namespace ostrel
