// A checker that takes the program's report, which is no part of the table it reads.
#include "app/coefficients.h"
#include "app/report.h"
#include "textio/free_form_reader.h"
