#!/bin/sh
# Writes the order exports the title tests read, with openpyxl (as a shop's
# system writes .xlsx) and LibreOffice (for the .xls):
# - titled.xlsx: titles in the first row, one for every kind of item, the
#   province beside a detailed and a whole address; dates as dates,
#   phones and postcodes as text, one postcode typed as a number.
# - shop-export.xls: a note row above the titles of a shop's order export,
#   titles with spaces, full-width brackets and units, columns the program
#   does not keep (order number, weight, amount).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$here/titled.xlsx" "$work/shop-export.xlsx" <<'PY'
import sys, datetime
from openpyxl import Workbook

def sheet(title, rows):
    wb = Workbook()
    ws = wb.active
    ws.title = title
    for row in rows:
        ws.append(row)
    return wb, ws

d = datetime.datetime
wb, ws = sheet("订单", [
    ["快递公司", "日期", "单号", "收件人", "省", "详细地址", "完整地址", "电话", "手机", "邮编", "内件", "备注", "客户ID"],
    ["顺丰速运", d(2024, 3, 5, 9, 30), "SF1400001000001", "张伟", "河北省", "新华路8号", "河北省石家庄市新华路8号",
     "0311-86000000", "13010000001", "050000", "文件", "到付", "K1001"],
    ["圆通速递", d(2024, 3, 6), "YT8800001000002", "王芳", "上海市", "世纪大道100号", "上海市浦东新区世纪大道100号",
     "021-62001301", "15710246813", 200120, "衣服", "", "K1002"],
    ["中通快递", d(2024, 3, 7), "ZT7300001000003", "李娜", "广东省", "天河路1号", "广东省广州市天河区天河路1号",
     "", "18620000003", "510000", "茶叶", "易碎", "K1003"],
])
for row in ws.iter_rows(min_row=2):
    row[1].number_format = "yyyy-mm-dd hh:mm"
    for cell in (row[7], row[8]):
        cell.number_format = "@"
wb.save(sys.argv[1])

wb, ws = sheet("Sheet1", [
    ["淘宝订单导出 2024-05-01 共2笔"],
    ["订单编号", "买家会员名", "收货人 姓名", "联系手机", "联系电话", "收货地址", "宝贝标题", "买家留言", "卖家备注",
     "运单号", "物流公司", "付款时间", "重量（kg）", "实付金额(元)"],
    ["3701", "tb_lily", "刘洋", "13900000011", "", "浙江省杭州市西湖区文三路9号", "连衣裙 M码", "周末送", "赠品",
     "YT9900000000011", "圆通速递", d(2024, 5, 1, 10, 0), 0.5, 128.0],
    ["3702", "tb_mike", "陈静", "13900000012", "0571-88880000", "江苏省南京市鼓楼区中山路2号", "保温杯", "", "",
     "SF1500000000012", "顺丰速运", d(2024, 5, 1, 11, 15), 0.8, 69.9],
])
for row in ws.iter_rows(min_row=3):
    row[11].number_format = "yyyy-mm-dd hh:mm:ss"
wb.save(sys.argv[2])
PY
mkdir -p "$work/profile"
soffice --headless -env:UserInstallation="file://$work/profile" \
    --convert-to 'xls:MS Excel 97' --outdir "$work" "$work/shop-export.xlsx" >/dev/null 2>&1
cp "$work/shop-export.xls" "$here/shop-export.xls"
