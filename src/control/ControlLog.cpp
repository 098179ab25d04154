/*
 * Defines the control's logging category, enabled from info level up.
 */
#include "ControlLog.h"

Q_LOGGING_CATEGORY(lcControl, "parlevox.control", QtInfoMsg)
