#include "control/irc/IrcRoom.h"

void CIrcRoom::ClearMembership() {
    phase = Phase::Idle;
    members.clear();
    namesInProgress = false;
    propWaiting = false;
    havePropertiesReported = false;
}
