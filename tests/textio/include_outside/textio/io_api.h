// A face that shows what is behind it.
#pragma once
#include "textio/unit.h"
