#pragma once

#include <QString>

// Prompt strings ("status-bar prompt\ntool tip") of the framework's standard commands and of
// the few program commands whose prompt the string table does not hold. Empty for others.
QString StandardPrompt(int id);
