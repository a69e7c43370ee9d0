#pragma once

#include <QStringList>
#include <optional>

// The symbologies a template can store, numbered as the FType column of
// ppvchfmt_BarCode stores them. New kinds go after the last one, so that
// older templates keep their numbers.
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
    QRCode = 10,
    DataMatrix = 11,
    PDF417 = 12,
};

// Their names in the same order ("UPC_A", "UPC_E", ... "Code128", "QR Code",
// "Data Matrix", "PDF417"), as the barcode dialog lists them.
const QStringList& BarcodeTypeNames();
// The type stored as `index`; values out of range give UPC-A.
BarcodeType BarcodeTypeFromIndex(int index);
// The type stored as `index`, or nothing when no type has that number.
std::optional<BarcodeType> KnownBarcodeType(int index);
// A 2-D symbol: square modules, no digits under it, no check character or
// guard bars to choose.
bool IsMatrixBarcode(BarcodeType type);
