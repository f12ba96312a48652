#include "Platform/Linux/SysfsSMCDriver.h"
