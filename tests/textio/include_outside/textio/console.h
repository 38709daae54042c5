// A header on the platform's streams.
#pragma once
#include "platform/system.h"
