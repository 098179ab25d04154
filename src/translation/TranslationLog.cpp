#include "TranslationLog.h"

// Defines the translation log category, which shows info messages and above by default.
Q_LOGGING_CATEGORY(lcTranslation, "parlevox.translation", QtInfoMsg)
