/*
 * Defines the lcApp logging category, with info messages and above enabled by default.
 */
#include "AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "parlevox.app", QtInfoMsg)
