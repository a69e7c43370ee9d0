#pragma once

#include <QStringList>

// The symbologies a template can store, numbered as the FType column of
// ppvchfmt_BarCode stores them.
enum class BarcodeType {
    UPC_A = 0,
    UPC_E = 1,
    EAN_8 = 2,
    EAN_13 = 3,
    Interleaved2of5 = 4,
    Codabar = 5,
    Code11 = 6,
    Code39 = 7,
    Code93 = 8,
    Code128 = 9,
};

// Their names in the same order ("UPC_A", "UPC_E", ... "Code128"), as the
// barcode dialog lists them.
const QStringList& BarcodeTypeNames();
// The type stored as `index`; values out of range give UPC-A.
BarcodeType BarcodeTypeFromIndex(int index);
