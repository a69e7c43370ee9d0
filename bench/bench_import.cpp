// Importing a 10 000-row .xlsx of waybills: reading the sheet alone, and
// reading plus storing every row in one transaction, on a fresh database.
#include "core/DataRoutines.h"
#include "exchange/import/WaybillImport.h"
#include "exchange/readers/SheetReader.h"
#include "support/BenchApp.h"

#include <QFile>
#include <xlsxwriter.h>

namespace {

// The sheet holds only data rows, with no header row, and both benchmarks report this many items
// per iteration.
constexpr int Rows = 10000;

// A sheet shaped like a shop's export: company, date, number, recipient
// name, address, phones, postcode, city, goods, note, customer.
QString writeWorkbook(const QString& folder) {
    const QString file = folder + QStringLiteral("/waybills.xlsx");
    // libxlsxwriter takes an 8-bit path, so the folder name is encoded the way the platform
    // expects file names.
    lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "运单");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    const char* companies[] = {"顺丰速运", "圆通速递", "中通快递", "申通快递", "韵达快递"};
    for (int r = 0; r < Rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        worksheet_write_string(sheet, r, 0, companies[r % 5], nullptr);
        // A number cell with the date format, so the reader meets a date serial rather than text;
        // r % 365 spreads the rows over 365 consecutive days.
        worksheet_write_number(sheet, r, 1, 45000 + r % 365, date);
        worksheet_write_string(
            sheet, r, 2, ("SF" + QByteArray::number(1400000000000LL + r)).constData(), nullptr);
        worksheet_write_string(sheet, r, 3, ("张伟" + n).constData(), nullptr);
        worksheet_write_string(sheet, r, 4,
                               ("北京市朝阳区建国路" + n + "号SOHO现代城A座").constData(), nullptr);
        worksheet_write_string(sheet, r, 5, "010-62000000", nullptr);
        // The phone is written as a number cell and the customer column further on as a number
        // too, so the import has to turn numeric cells back into text.
        worksheet_write_number(sheet, r, 6, 13010000000.0 + r, nullptr);
        worksheet_write_string(sheet, r, 7, "100022", nullptr);
        worksheet_write_string(sheet, r, 8, "北京", nullptr);
        worksheet_write_string(sheet, r, 9, "文件", nullptr);
        // Only every third row has a note, leaving cell 10 empty in the others; row 3 has one,
        // rows 4 and 5 don't.
        if (r % 3 == 0)
            worksheet_write_string(sheet, r, 10, "到付", nullptr);
        worksheet_write_number(sheet, r, 11, 1000 + r, nullptr);
    }
    // workbook_close writes the file to disk and frees the workbook, so the file exists only after
    // this call.
    workbook_close(book);
    return file;
}

// The workbook sits in the temporary program folder and is removed along with it.
struct Fixture : BenchAppFolder {
    QString workbook;
    Fixture() { workbook = writeWorkbook(dir.path()); }
};

// Made on first use and shared by both benchmarks, so the workbook and the database are prepared
// only once per run.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ReadXlsx(benchmark::State& state) {
    const QString file = fixture().workbook;
    for (auto _ : state) {
        const SheetTable table = SheetReader::readSheet(file);
        benchmark::DoNotOptimize(table.rows.size());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);

void BM_ImportXlsx(benchmark::State& state) {
    const QString file = fixture().workbook;
    // Each target field maps to a 1-based sheet column, so 快递公司=1 reads column 0, where the
    // company was written, and 客户ID=12 reads column 11.
    const ImportMapping mapping = ImportMapping::parse(
        QStringLiteral("快递公司=1,日期=2,单号=3,收件人姓名=4,收件人地址=5,收件人电话=6,"
                       "收件人手机=7,收件人邮编=8,目的地=9,内件说明=10,备注=11,客户ID=12"));
    for (auto _ : state) {
        const SheetTable table = SheetReader::readSheet(file);
        const WaybillImport::Result result = WaybillImport::run(table, mapping, true);
        benchmark::DoNotOptimize(result.imported);
        // The delete is kept out of the measured time; it empties expressList so that every
        // iteration stores its 10 000 rows into an empty table.
        state.PauseTiming();
        ExecSQL(QStringLiteral("delete from expressList"));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_ImportXlsx)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
