/*
 * Resets a room to not entered, clearing members and NAMES and property-question flags, keeping
 * properties.
 */
#include "control/irc/IrcRoom.h"

void CIrcRoom::ClearMembership() {
    phase = Phase::Idle;
    members.clear();
    namesInProgress = false;
    firstNamesDone = false;
    pendingNames.clear();
    propWaiting = false;
    propQuestion = false;
    propAskedAll = false;
    havePropertiesReported = false;
}
