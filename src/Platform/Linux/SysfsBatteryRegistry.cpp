#include "Platform/Linux/SysfsBatteryRegistry.h"
