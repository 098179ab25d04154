// Keeps the support library non-empty; helpers live in headers.
#include "support/WaitFor.h"
