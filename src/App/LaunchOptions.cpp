#include "App/LaunchOptions.h"

#include <algorithm>

namespace voltari {

bool hasPreviewWindowOption(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--preview-window") != arguments.end();
}

} // namespace voltari
