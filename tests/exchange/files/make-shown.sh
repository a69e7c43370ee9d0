#!/bin/sh
# Writes shown.xls and shown.xlsx from shown.fods with LibreOffice: a hidden
# first sheet "说明", then the only shown sheet "运单" with formulas whose
# results are text, numbers shown through their formats (leading zeros,
# 18 digits with format 0, decimals, thousands, percent), a date and a plain
# long number.
# A sheet of a headless conversion is hidden only when it is not the active
# one, so the first pass goes to .xlsx, where the state and the active tab are
# set, and LibreOffice writes both files from that.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Formulas are worked out on loading, as in a user's session: without that
# LibreOffice writes an .xls text result as the number 0.
mkdir -p "$work/profile/user"
cat >"$work/profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
lo() { soffice --headless -env:UserInstallation="file://$work/profile" "$@" >/dev/null 2>&1; }
lo --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir "$work" "$here/shown.fods"
python3 - "$work/shown.xlsx" "$work/hidden.xlsx" <<'PY'
import sys, zipfile
src = zipfile.ZipFile(sys.argv[1])
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == 'xl/workbook.xml':
            data = data.replace('name="说明" sheetId="1" state="visible"'.encode(),
                                'name="说明" sheetId="1" state="hidden"'.encode())
            data = data.replace(b'activeTab="0"', b'activeTab="1"')
        dst.writestr(item, data)
PY
mkdir "$work/out"
lo --convert-to 'xls:MS Excel 97' --outdir "$work/out" "$work/hidden.xlsx"
lo --convert-to 'xlsx:Calc MS Excel 2007 XML' --outdir "$work/out" "$work/hidden.xlsx"
cp "$work/out/hidden.xls" "$here/shown.xls"
cp "$work/out/hidden.xlsx" "$here/shown.xlsx"
