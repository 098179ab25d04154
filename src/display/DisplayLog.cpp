/*
 * Display logging category; only info messages and above show by default.
 */
#include "DisplayLog.h"

Q_LOGGING_CATEGORY(lcDisplay, "parlevox.display", QtInfoMsg)
