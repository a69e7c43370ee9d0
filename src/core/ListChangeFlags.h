#pragma once

// Raised by the windows that change the sender book or the list of express
// companies; the waybill window re-reads the list concerned when it next
// needs it and lowers the flag.
extern bool SenderListChanged;
extern bool ShipTypeListChanged;
