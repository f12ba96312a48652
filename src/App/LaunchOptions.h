#pragma once

#include <string>
#include <vector>

namespace voltari {

// "--preview-window" counts when any argument, the program path included, is exactly that:
// no prefix, no "=value" form, case-sensitive. Every other argument is ignored.
bool hasPreviewWindowOption(const std::vector<std::string>& arguments);

} // namespace voltari
