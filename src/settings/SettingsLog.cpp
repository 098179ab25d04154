/*
 * Defines the settings log category; debug messages stay off unless enabled, while info and above
 * show.
 */
#include "SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "parlevox.settings", QtInfoMsg)
