#include "Platform/Linux/PosixCommandRunner.h"
