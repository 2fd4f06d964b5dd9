/*
 * Starts null; only SetInstance fills it.
 */
#include "INPFactory.h"

INPFACTORY* INPFACTORY::instance = nullptr;
