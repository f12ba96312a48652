#include "ViewModels/Localization.h"

#include <QCoreApplication>

#include <string>

namespace voltari {

QString localizedText(std::string_view key)
{
    const std::string terminated(key);
    return QCoreApplication::translate("Voltari", terminated.c_str());
}

} // namespace voltari
