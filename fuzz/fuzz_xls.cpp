// libFuzzer harness for ".xls" workbooks: the compound-file container and
// the BIFF records behind it (and libfreexl for Excel 95 books).
#include "SheetChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadEverySheet(WriteFuzzInput(data, size, QStringLiteral("in.xls")));
    return 0;
}
