// libFuzzer harness for the exchange XML (a persisted ADO recordset): any
// file is read as a recordset or refused with a message; what was read can
// be written and read back with the same columns, rows and texts; and the
// waybill import on top of it stores it or refuses it, never crashes.
#include "FuzzDatabase.h"
#include "core/RowsetXml.h"
#include "waybills/logic/WaybillExchangeFile.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

[[noreturn]] void fail(const char* what, int row = -1, int column = -1) {
    fprintf(stderr, "fuzz_exchange_xml: %s (row %d, column %d)\n", what, row, column);
    abort();
}

// The writer leaves out the control characters XML cannot carry (all but
// TAB, CR and LF), which ADO writes raw and the reader takes.
QString writable(QString out) {
    out.removeIf(
        [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n'; });
    return out;
}

QVariant writable(const QVariant& text) {
    return text.isNull() ? text : QVariant(writable(text.toString()));
}

// Our own writer's output must read back: same column names and types, same
// row count, texts (but for what XML cannot carry) and NULLs unchanged.
// Numbers and dates may be rounded to what their type holds, and the writer
// writes a value its column cannot carry as NULL, as it says.
void checkRoundTrip(const RowsetXml& read) {
    RowsetXml back;
    try {
        back = RowsetXml::fromXml(read.toXml());
    } catch (const AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        fail("the writer wrote what the reader refuses");
    }
    if (back.columns.size() != read.columns.size() || back.rows.size() != read.rows.size())
        fail("columns or rows lost");
    for (int c = 0; c < read.columns.size(); ++c) {
        if (back.columns[c].name != writable(read.columns[c].name) ||
            back.columns[c].type != read.columns[c].type)
            fail("column renamed or retyped", -1, c);
    }
    for (int r = 0; r < read.rows.size(); ++r) {
        for (int c = 0; c < read.columns.size(); ++c) {
            const QVariant& before = read.rows[r].value(c);
            const QVariant& after = back.rows[r].value(c);
            if (read.columns[c].type == RowsetXml::Type::String && writable(before) != after)
                fail("text changed", r, c);
            if (before.isNull() && !after.isNull())
                fail("NULL became a value", r, c);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    OpenFuzzDatabase();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    RowsetXml read;
    try {
        read = RowsetXml::fromXml(bytes);
    } catch (const AppError& e) {
        CheckRefusal(e);
        return 0;
    }
    for (const QVariantList& row : read.rows)
        if (row.size() != read.columns.size())
            fail("a row does not match the columns");
    checkRoundTrip(read);
    const QString path = WriteFuzzInput(bytes, QStringLiteral("in.xml"));
    InRolledBackTransaction([&] { WaybillExchangeFile::import(path); });
    return 0;
}
