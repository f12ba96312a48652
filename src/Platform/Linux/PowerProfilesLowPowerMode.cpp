#include "Platform/Linux/PowerProfilesLowPowerMode.h"
