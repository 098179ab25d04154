/*
 * Defines the RPC logging category; debug messages stay off unless enabled.
 */
#include "RpcLog.h"

Q_LOGGING_CATEGORY(lcRpc, "parlevox.rpc", QtInfoMsg)
