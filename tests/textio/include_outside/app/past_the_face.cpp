// A program that reaches past the face of the layer.
#include "textio/io_api.h"
#include "textio/run.h"
