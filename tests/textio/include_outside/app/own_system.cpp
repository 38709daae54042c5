// A program that makes its own system.
#include "platform/native_system.h"
#include "textio/io_api.h"
