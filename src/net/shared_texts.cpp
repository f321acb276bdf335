/*
 * Defines the one instance of each text that the header declares.
 */
#include "net/shared_texts.h"

Text HttpProxy;
Text HttpUserName;
Text HttpPassword;
