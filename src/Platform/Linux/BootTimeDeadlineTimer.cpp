#include "Platform/Linux/BootTimeDeadlineTimer.h"
