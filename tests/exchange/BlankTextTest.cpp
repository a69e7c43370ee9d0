/*
 * Checks that every way of writing a waybill row into expressList stores an empty text, never
 * NULL, in each text column it has no value for. BlankText's SetUp prepares the database, declares
 * a custom user_note column, prepares again and adds one default shipping company; TearDown closes
 * the connection. The single test runs five writers in turn, each after emptying expressList.
 * After each writer it counts NULLs in every text column and blanks in two columns that no writer
 * fills.
 */
#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/TdmMain.h"
#include "exchange/import/WaybillImport.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"
#include "waybills/logic/WaybillEditor.h"
#include "waybills/logic/WaybillExchangeFile.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A file as another program writes it: an empty text as an empty attribute,
// a NULL as no attribute, and columns of its own choice.
const char* const ForeignFile =
    "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
    "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
    "\txmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\r\n"
    "<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>\r\n"
    "<s:AttributeType name='FNo' rs:number='1' rs:nullable='true'>"
    "<s:datatype dt:type='string' dt:maxLength='20'/></s:AttributeType>\r\n"
    "<s:AttributeType name='toName' rs:number='2' rs:nullable='true'>"
    "<s:datatype dt:type='string' dt:maxLength='50'/></s:AttributeType>\r\n"
    "<s:AttributeType name='toAdd' rs:number='3' rs:nullable='true'>"
    "<s:datatype dt:type='string' dt:maxLength='255'/></s:AttributeType>\r\n"
    "<s:extends type='rs:rowbase'/></s:ElementType></s:Schema>\r\n"
    "<rs:data>\r\n<z:row FNo='X1' toName='甲' toAdd=''/>\r\n<z:row FNo='X2' toAdd=''/>\r\n"
    "</rs:data></xml>";

class BlankText : public ::testing::Test {
protected:
    void SetUp() override {
        TdmMain::PrepareDatabase();
        // The customField row is declared before the database is prepared a second time; the
        // queries below name user_note as a column of expressList.
        ExecSQL("insert into customField(tableName,fieldName,fieldCaption,dataType) "
                "values('expressList','user_note','附言','varchar')");
        TdmMain::PrepareDatabase();
        // A default shipping company with ID 1 exists before any writer runs.
        ExecSQL("insert into shipType(ID,shipName,isDefault) values(1,'顺丰',1)");
    }
    void TearDown() override { TdmMain::closeConnection(); }

    // Every text column of expressList: all but the key, the company and the date.
    static QStringList textColumns() {
        QStringList names;
        // The where 1=0 query returns no rows but still carries the table's record, so every
        // column name is listed, user_note included.
        const QSqlRecord r = OpenQuery("select * from expressList where 1=0").record();
        for (int i = 0; i < r.count(); ++i)
            if (!QStringList{"ID", "shipType", "FDate"}.contains(r.fieldName(i)))
                names << r.fieldName(i);
        return names;
    }
    static int count(const QString& sql) {
        QSqlQuery q = OpenQuery(sql);
        // Gives -1 when the query yields no row, so a failed count cannot pass as zero.
        return q.next() ? q.value(0).toInt() : -1;
    }

    TempAppDir dir;
    PrompterGuard prompts;
};

// Whoever writes a waybill, a text it has no value for is stored as '', as
// the columns' defaults say: a condition on = '' finds every blank one.
TEST_F(BlankText, EveryWriterStoresEmptyTextNotNull) {
    // Rows from plain SQL inserts leave most columns to their defaults; they go out to a file with
    // every id and come back after the table is emptied, so the import writes both rows itself.
    const auto exchangeRoundTrip = [&] {
        ExecSQL("insert into expressList(FNo,toName) values('R1','甲')");
        ExecSQL("insert into expressList(FNo) values('R2')");
        WaybillExchangeFile::write(dir.file("round.xml"), WaybillExchangeFile::allIds());
        ExecSQL("delete from expressList");
        EXPECT_EQ(WaybillExchangeFile::import(dir.file("round.xml")).imported, 2);
    };
    // ForeignFile's first row has an empty address attribute and its second no name attribute at
    // all; both must import.
    const auto foreignFile = [&] {
        QFile f(dir.file("foreign.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ForeignFile);
        f.close();
        EXPECT_EQ(WaybillExchangeFile::import(f.fileName()).imported, 2);
    };
    const auto sheet = [] {
        SheetTable t;
        // The first row has a null address cell and the second an empty one; both must end up as
        // ''.
        t.rows = {{"甲", QVariant()}, {"乙", QString()}};
        t.columns = SheetTable::positionalColumns(2);
        // Maps the first column to the recipient name and the second to the address, counting
        // columns from 1.
        WaybillImport::run(t, ImportMapping::parse("收件人姓名=1,收件人地址=2"), false);
    };
    const auto recipientBook = [] {
        ExecSQL("insert into toInfo(toName) values('乙')");
        WaybillEditor editor;
        editor.prepare();
        editor.LoadEditRecord(QString());
        QSqlQuery book = OpenQuery("select * from toInfo");
        ASSERT_TRUE(book.next());
        // takeRecipient asks for each column it needs and gets it from the book row, which only
        // set toName.
        editor.takeRecipient([&](const QString& column) { return book.value(column); });
        ASSERT_TRUE(editor.save(false));
    };
    const auto commandLine = [&] {
        // The connection is closed while the command line runs on the same app dir and reopened
        // after, so the loop's queries see the row it added.
        TdmMain::closeConnection();
        const CliRun r = RunCli({"add-waybill", "--app-dir", dir.path(), "--yes", "toName=丙"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_TRUE(TdmMain::openConnection(DbFileName));
    };
    const std::pair<const char*, std::function<void()>> writers[] = {
        {"exchange file written here", exchangeRoundTrip},
        {"exchange file of another program", foreignFile},
        {"sheet import", sheet},
        {"recipient from the book", recipientBook},
        {"add-waybill", commandLine},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        // Each writer starts from an empty table, so every counted row is its own.
        ExecSQL("delete from expressList");
        write();
        const int rows = count("select count(*) from expressList");
        // With no rows, the zero NULL counts below would prove nothing, so the writer must have
        // added at least one.
        ASSERT_GT(rows, 0);
        for (const QString& column : textColumns())
            EXPECT_EQ(count("select count(*) from expressList where " + column + " is null"), 0)
                << column.toStdString();
        // No writer sets toUnit or user_note, so every row must hold '' there; user_note shows
        // that a custom column gets the same treatment.
        EXPECT_EQ(count("select count(*) from expressList where toUnit=''"), rows);
        EXPECT_EQ(count("select count(*) from expressList where user_note=''"), rows);
    }
}

} // namespace
