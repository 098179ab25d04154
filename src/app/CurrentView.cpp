/*
 * Holds the one definition of the shared view pointer, null at start.
 */
#include "CurrentView.h"

CGabbexView* currentView = nullptr;
