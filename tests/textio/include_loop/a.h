// A loop of includes for the include-layer check: a needs b, b needs c, c needs a.
#pragma once
#include "textio/b.h"
