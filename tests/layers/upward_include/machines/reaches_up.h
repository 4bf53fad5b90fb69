// A fixture for the include check: a machine header that reaches into the shell.
#pragma once

#include "shell/sound_manager.h"
