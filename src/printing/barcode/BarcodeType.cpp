/*
 * Maps stored symbology numbers to enum values and names. The name list fixes which numbers are
 * known, so an index is valid only from 0 to below its size, and BarcodeTypeFromIndex sends any
 * unknown index to UPC-A.
 */
#include "printing/barcode/BarcodeType.h"

const QStringList& BarcodeTypeNames() {
    static const QStringList names{"UPC_A",   "UPC_E",       "EAN_8",  "EAN_13", "Interleaved2of5",
                                   "Codabar", "Code11",      "Code39", "Code93", "Code128",
                                   "QR Code", "Data Matrix", "PDF417"};
    return names;
}

BarcodeType BarcodeTypeFromIndex(int index) {
    return KnownBarcodeType(index).value_or(BarcodeType::UPC_A);
}

std::optional<BarcodeType> KnownBarcodeType(int index) {
    if (index < 0 || index >= BarcodeTypeNames().size())
        return std::nullopt;
    return BarcodeType(index);
}

bool IsMatrixBarcode(BarcodeType type) {
    return type >= BarcodeType::QRCode;
}
