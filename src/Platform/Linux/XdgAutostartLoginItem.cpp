#include "Platform/Linux/XdgAutostartLoginItem.h"
