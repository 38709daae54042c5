#include "textio/a.h"
