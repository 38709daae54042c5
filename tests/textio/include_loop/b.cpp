#include "textio/b.h"

#include "textio/c.h"
