#include "printing/barcode/BarcodeType.h"

const QStringList& BarcodeTypeNames() {
    static const QStringList names{"UPC_A",   "UPC_E",  "EAN_8",  "EAN_13", "Interleaved2of5",
                                   "Codabar", "Code11", "Code39", "Code93", "Code128"};
    return names;
}

BarcodeType BarcodeTypeFromIndex(int index) {
    if (index < int(BarcodeType::UPC_A) || index >= BarcodeTypeNames().size())
        return BarcodeType::UPC_A;
    return BarcodeType(index);
}
