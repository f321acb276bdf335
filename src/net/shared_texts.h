// The three program-wide texts that every caller of HttpFetch passes as proxy, user
// name and password. They start empty and nothing in the program assigns them.
#pragma once

#include "platform/text.h"

extern Text HttpProxy;
extern Text HttpUserName;
extern Text HttpPassword;
