#pragma once
#include "textio/a.h"
