#pragma once

// The benchmark waybill template "基准运单": its labels and barcode, shared
// by the program that stores it (print_bench_data) and the one that draws
// the same page straight through QPainter (print_bench_straight).

#include <QRect>

struct BenchField {
    const char* column;  // expressList column and CSV key
    const char* caption; // name the template uses
    const char* prefix;  // printed before the value
    int left, top, width;
};

// Positions in template pixels (1/96 inch) on a 869 x 480 page.
inline constexpr BenchField BenchFields[] = {
    {"fromName", "寄件人姓名", "寄件人：", 30, 40, 250},
    {"fromUnit", "寄件人单位名称", "单位：", 30, 70, 380},
    {"fromAdd", "寄件人地址", "地址：", 30, 100, 380},
    {"fromMPhone", "寄件人手机", "手机：", 30, 130, 200},
    {"fromUNMPhone", "寄件人电话", "电话：", 240, 130, 200},
    {"fromCity", "始发地", "始发地：", 30, 160, 180},
    {"fromZip", "寄件人邮编", "邮编：", 240, 160, 160},
    {"fromMemo", "发件备注", "备注：", 30, 190, 380},
    {"toName", "收件人姓名", "收件人：", 450, 130, 250},
    {"toUnit", "收件人单位名称", "单位：", 450, 160, 390},
    {"toAdd", "收件人地址", "地址：", 450, 190, 390},
    {"toMphone", "收件人手机", "手机：", 450, 220, 200},
    {"toUnMPhone", "收件人电话", "电话：", 660, 220, 190},
    {"toCity", "目的地", "目的地：", 450, 250, 180},
    {"toZip", "收件人邮编", "邮编：", 660, 250, 160},
    {"innerGoods", "内件说明", "内件：", 30, 260, 380},
    {"FMemo", "备注", "备注：", 30, 300, 380},
    {"FMemo2", "备注二", "备注二：", 30, 330, 380},
    {"clientID", "客户ID", "客户：", 450, 300, 250},
    {"FNo", "单号", "单号：", 450, 340, 300},
};
inline constexpr int BenchLabelHeight = 24;
inline constexpr int BenchFontHeight = -14; // template font height of the labels
inline constexpr int BenchCodeFontHeight = -12;
inline constexpr QRect BenchBarcodeRect(520, 30, 320, 80);
// Page margins in millimetres and the paper in 0.1 mm.
inline constexpr int BenchMarginMm = 5;
inline constexpr int BenchPaperWidth01mm = 2300, BenchPaperLength01mm = 1270;
