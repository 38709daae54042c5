// A benchmark that takes a test's own file.
#include "tests/e2e/harness.h"
