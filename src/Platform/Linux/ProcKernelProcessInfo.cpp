#include "Platform/Linux/ProcKernelProcessInfo.h"
