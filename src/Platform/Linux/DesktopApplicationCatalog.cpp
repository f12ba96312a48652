#include "Platform/Linux/DesktopApplicationCatalog.h"
