#include "Views/LaunchAtLoginController.h"
