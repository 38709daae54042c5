// A header of the layer on the console, and so on the platform's streams.
#pragma once
#include "textio/console.h"
