/*
 * Info and above show by default; debug messages need a logging rule.
 */
#include "ServerLog.h"

Q_LOGGING_CATEGORY(lcServer, "parlevox.server", QtInfoMsg)
