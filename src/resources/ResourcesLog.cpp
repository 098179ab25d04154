/*
 * Declares the resources logging category; info-level and higher messages are on by default.
 */
#include "ResourcesLog.h"

Q_LOGGING_CATEGORY(lcResources, "parlevox.resources", QtInfoMsg)
