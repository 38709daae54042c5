// A pure text file that reaches the platform through another header.
#include "textio/console.h"
