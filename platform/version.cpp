// The version of this library: the one the headers it was built with name.
#include "kxplatform.h"

extern "C" const char* kx_platform_version(void) { return KXCPU_VERSION; }
