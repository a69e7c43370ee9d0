/*
 * Storage for the two list-changed flags, both starting lowered.
 */
#include "core/ListChangeFlags.h"

bool SenderListChanged = false;
bool ShipTypeListChanged = false;
