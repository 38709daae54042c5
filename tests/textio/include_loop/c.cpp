#include "textio/c.h"
#include "textio/a.h"
