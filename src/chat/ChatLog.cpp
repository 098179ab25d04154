/*
 * Defines the chat log category; debug messages stay off unless enabled.
 */
#include "ChatLog.h"

Q_LOGGING_CATEGORY(lcChat, "parlevox.chat", QtInfoMsg)
