/*
 * Tests RowsetXml, which reads and writes recordsets in the ADO persisted XML layout. Writer tests
 * compare the output byte for byte with real ADO files loaded from the shared ado-xml fixtures,
 * including CRLF line ends, wrapped lines and escapes. Round-trip tests feed the writer's output
 * back to the reader. Reader tests cover real samples with pending changes, alternative encodings
 * and spellings, schema variants the format allows, and a list of inputs that must raise
 * RowsetXml::Error.
 */
#include "core/RowsetXml.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

using Type = RowsetXml::Type;

// If the file cannot be opened, a non-fatal failure naming it is recorded and the read returns no
// bytes, so the calling test goes on and fails on its own checks.
QByteArray fixtureBytes(const QString& name) {
    QFile f(SharedFixture(QStringLiteral("ado-xml/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Turns a thrown RowsetXml::Error into a test failure naming the file and returns an empty
// RowsetXml. A loop over several fixtures therefore keeps checking the remaining files.
RowsetXml readFixture(const QString& name) {
    try {
        return RowsetXml::fromXml(fixtureBytes(name));
    } catch (const RowsetXml::Error& e) {
        ADD_FAILURE() << name.toStdString() << ": " << e.what();
        return {};
    }
}

// Reads the given column of every row as an integer, in row order, so a test can compare which
// records survived and in what sequence.
QList<qlonglong> ids(const RowsetXml& r, const QString& column = QStringLiteral("ID")) {
    QList<qlonglong> out;
    for (int i = 0; i < r.rows.size(); ++i)
        out << r.value(i, column).toLongLong();
    return out;
}

QStringList columnNames(const RowsetXml& r) {
    QStringList out;
    for (const auto& c : r.columns)
        out << c.name;
    return out;
}

// The columns of a table like the ones our exchange files carry.
RowsetXml demoTable() {
    RowsetXml r;
    for (const char* item : {"ID Counter not null", "FCODE VarChar(50) null default \"\"",
                             "FLeft Integer null default 0", "FAlign smallint null default 0",
                             "FDate DateTime null default Date()", "Amount Money null default 0",
                             "Memo Memo null default \"\""})
        r.columns << RowsetXml::jetColumn(QStringLiteral("DemoItem"), QString::fromUtf8(item));
    r.rows << QVariantList{1,
                           QStringLiteral("express_sign_user_3"),
                           120,
                           1,
                           QDateTime(QDate(2024, 3, 5), QTime(14, 30)),
                           12.5,
                           QStringLiteral("收件人：张三 & \"O'Brien\" <加急>\r\n第二行")};
    r.rows << QVariantList{2, QStringLiteral(""), -40, 0, QVariant(), QVariant(), QVariant()};
    return r;
}

} // namespace

// The layout ADO gives a recordset on an Access table: header, schema with
// its wrapped lines, rows with NULLs left out and escapes, no final line end.
TEST(RowsetXmlWriter, WritesTheAccessLayoutByteForByte) {
    // The expected lines, without their line ends. Row 2 shows that NULL columns are left out of a
    // z:row, while the empty FCODE is still written as ''.
    const QStringList lines{
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'",
        "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'",
        "\txmlns:rs='urn:schemas-microsoft-com:rowset'",
        "\txmlns:z='#RowsetSchema'>",
        "<s:Schema id='RowsetSchema'>",
        "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>",
        "\t\t<s:AttributeType name='ID' rs:number='1' rs:maydefer='true' rs:writeunknown='true' "
        "rs:basetable='DemoItem'",
        "\t\t\t rs:basecolumn='ID' rs:keycolumn='true' rs:autoincrement='true'>",
        "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' "
        "rs:fixedlength='true'/>",
        "\t\t</s:AttributeType>",
        "\t\t<s:AttributeType name='FCODE' rs:number='2' rs:nullable='true' rs:maydefer='true' "
        "rs:writeunknown='true' rs:basetable='DemoItem'",
        "\t\t\t rs:basecolumn='FCODE'>",
        "\t\t\t<s:datatype dt:type='string' dt:maxLength='50'/>",
        "\t\t</s:AttributeType>",
        "\t\t<s:AttributeType name='FLeft' rs:number='3' rs:nullable='true' rs:maydefer='true' "
        "rs:writeunknown='true' rs:basetable='DemoItem'",
        "\t\t\t rs:basecolumn='FLeft'>",
        "\t\t\t<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' "
        "rs:fixedlength='true'/>",
        "\t\t</s:AttributeType>",
        "\t\t<s:AttributeType name='FAlign' rs:number='4' rs:nullable='true' rs:maydefer='true' "
        "rs:writeunknown='true' rs:basetable='DemoItem'",
        "\t\t\t rs:basecolumn='FAlign'>",
        "\t\t\t<s:datatype dt:type='i2' dt:maxLength='2' rs:precision='5' rs:fixedlength='true'/>",
        "\t\t</s:AttributeType>",
        "\t\t<s:AttributeType name='FDate' rs:number='5' rs:nullable='true' rs:maydefer='true' "
        "rs:writeunknown='true' rs:basetable='DemoItem'",
        "\t\t\t rs:basecolumn='FDate'>",
        "\t\t\t<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' "
        "rs:fixedlength='true'/>",
        "\t\t</s:AttributeType>",
        "\t\t<s:AttributeType name='Amount' rs:number='6' rs:nullable='true' rs:maydefer='true' "
        "rs:writeunknown='true' rs:basetable='DemoItem'",
        "\t\t\t rs:basecolumn='Amount'>",
        "\t\t\t<s:datatype dt:type='number' rs:dbtype='currency' dt:maxLength='8' "
        "rs:precision='19' "
        "rs:fixedlength='true'/>",
        "\t\t</s:AttributeType>",
        "\t\t<s:AttributeType name='Memo' rs:number='7' rs:nullable='true' rs:maydefer='true' "
        "rs:writeunknown='true' rs:basetable='DemoItem'",
        "\t\t\t rs:basecolumn='Memo'>",
        "\t\t\t<s:datatype dt:type='string' dt:maxLength='536870910' rs:long='true'/>",
        "\t\t</s:AttributeType>",
        "\t\t<s:extends type='rs:rowbase'/>",
        "\t</s:ElementType>",
        "</s:Schema>",
        "<rs:data>",
        "\t<z:row ID='1' FCODE='express_sign_user_3' FLeft='120' FAlign='1' "
        "FDate='2024-03-05T14:30:00' Amount='12.5' Memo='收件人：张三 &#x26; "
        "&#x22;O&#x27;Brien&#x22; &#x3c;加急&#x3e;&#xd;&#xa;第二行'/>",
        "\t<z:row ID='2' FCODE='' FLeft='-40' FAlign='0'/>",
        "</rs:data>",
        "</xml>",
    };
    const QByteArray written = demoTable().toXml();
    // Splitting on LF leaves a CR at the end of every line but the last, because the writer ends
    // lines with CRLF and puts no line end after </xml>.
    const QList<QByteArray> got = written.split('\n');
    ASSERT_EQ(got.size(), lines.size()) << written.toStdString();
    for (int i = 0; i < lines.size(); ++i) {
        // Expected text is the line plus "\r", except for the last line, which must end bare.
        const QByteArray want = lines[i].toUtf8() + (i + 1 < lines.size() ? "\r" : "");
        EXPECT_EQ(got[i], want) << "line " << i + 1;
    }
    // The header is the one every real file starts with.
    EXPECT_TRUE(fixtureBytes("types_basic.xml").startsWith(written.left(written.indexOf("\t<s:"))));
}

// A row of a real file, written again from its values: the same bytes,
// continuation line and all.
TEST(RowsetXmlWriter, WrapsRowsWhereAdoDoes) {
    const RowsetXml sample = readFixture("multi_changes.xml");
    RowsetXml r;
    r.columns = sample.columns;
    // Picks the row whose ID is 4 by its position, not by index 4, since the rows in the file need
    // not follow their IDs.
    const int row = ids(sample).indexOf(4);
    ASSERT_GE(row, 0);
    r.rows << sample.rows[row];
    const QByteArray written = r.toXml();
    const QByteArray rowText = written.mid(written.indexOf("\t<z:row"));
    const QByteArray want = "\t<z:row ID='4' M01_TEXT='r4_p0_한글_&#x3c;&#x26;&#x27;&#x3e;' "
                            "M02_INT='400' M03_NUM='4000.1234' M04_TS='2004-05-05T04:12:00'\r\n"
                            "\t\t M05_BIN='0400dead' M06_BOOL='True'/>\r\n";
    // Checks that the expected text really occurs in the ADO file, so the expectation is tied to a
    // real sample and not made up.
    EXPECT_TRUE(fixtureBytes("multi_changes.xml").contains(want));
    EXPECT_TRUE(rowText.startsWith(want)) << rowText.toStdString();
}

// Whatever the writer puts in, the reader gives back.
TEST(RowsetXmlRoundTrip, ValuesComeBackAsWritten) {
    RowsetXml r = demoTable();
    // Each added column is named X plus its index and takes the same value in both demo rows. The
    // second row, with its NULLs, therefore also carries every type.
    const auto add = [&r](Type type, const QVariant& value, int scale = 0) {
        RowsetXml::Column c;
        c.name = QStringLiteral("X%1").arg(r.columns.size());
        c.type = type;
        c.scale = scale;
        r.columns << c;
        for (auto& row : r.rows)
            row << value;
    };
    add(Type::Double, 3.14159);
    // The most negative finite double, to check that the full exponent range survives the text
    // form.
    add(Type::Double, -1.7976931348623157e308);
    add(Type::Single, 1.125);
    add(Type::Boolean, true);
    add(Type::Boolean, false);
    // -9007199254740993 is -(2^53 + 1), which a double cannot hold exactly, so a BigInt passed
    // through a double would come back changed.
    add(Type::BigInt, Q_INT64_C(-9007199254740993));
    add(Type::Numeric, 0.01, 4);
    add(Type::Binary, QByteArray("\x00\x01\xfe", 3));
    add(Type::Guid, QStringLiteral("{00000014-AAAA-BBBB-CCCC-000000000014}"));
    // Year 100 checks that far-past dates are written and read without clamping.
    add(Type::DBDate, QDate(100, 1, 1));
    // Tab, CR and LF must come back as raw characters, along with a character outside the Basic
    // Multilingual Plane (stored as a surrogate pair) and a euro sign.
    add(Type::String, QStringLiteral("tab\tcr\rlf\nend 𝄞 €"));
    // The index is taken before the add call, so it names the column holding the control
    // character.
    const int controlColumn = int(r.columns.size());
    add(Type::String, QStringLiteral("x\x01y"));
    // Names that are no XML names travel under an alias.
    add(Type::String, QStringLiteral("spaced"));
    // "Field Space" is not a valid XML name, so the row must carry it under an alias while the
    // column keeps this name.
    r.columns.last().name = QStringLiteral("Field Space");
    add(Type::String, QStringLiteral("again"));
    // This duplicates the name of the existing FCODE column, so the writer has to keep the two
    // columns apart on the way out and back.
    r.columns.last().name = QStringLiteral("FCODE");

    const RowsetXml back = RowsetXml::fromXml(r.toXml());
    ASSERT_EQ(back.columns.size(), r.columns.size());
    for (int col = 0; col < r.columns.size(); ++col) {
        const auto& a = back.columns[col];
        const auto& b = r.columns[col];
        EXPECT_EQ(a.name, b.name);
        EXPECT_TRUE(a.type == b.type && a.nullable == b.nullable && a.keyColumn == b.keyColumn &&
                    a.autoIncrement == b.autoIncrement && a.isLong == b.isLong &&
                    a.baseTable == b.baseTable && a.baseColumn == b.baseColumn)
            << b.name.toStdString();
    }
    ASSERT_EQ(back.rows.size(), r.rows.size());
    for (int row = 0; row < r.rows.size(); ++row)
        for (int col = 0; col < r.columns.size(); ++col) {
            QVariant want = r.rows[row][col];
            if (col == controlColumn)
                want = QStringLiteral("xy"); // XML cannot carry other control characters
            const QVariant got = back.rows[row][col];
            // NULL-ness is compared first. After that, doubles are compared with EXPECT_DOUBLE_EQ,
            // a tolerance of a few units in the last place, and other values as strings, so a date
            // read back in another QVariant type still matches.
            EXPECT_EQ(got.isNull(), want.isNull()) << row << "/" << col;
            if (want.typeId() == QMetaType::Double)
                EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << col;
            else if (!want.isNull())
                EXPECT_EQ(got.toString(), want.toString()) << col;
        }
    // An empty text is not NULL.
    EXPECT_FALSE(back.rows[1][1].isNull());
    // Row 1, column 1 is the FCODE that demoTable set to "" for the record with ID 2.
    EXPECT_EQ(back.rows[1][1].toString(), QString());
}

// Values the database may hold in a form the column does not take are
// written as NULL rather than as a file ADO refuses to open.
TEST(RowsetXmlWriter, UnwritableValuesBecomeNull) {
    RowsetXml r = demoTable();
    // Columns 2 to 5 are FLeft, FAlign, FDate and Amount. They receive text in an Integer, 70000
    // in a smallint (whose range ends at 32767), text that is no date, and NaN in a Money column.
    r.rows = {{3, QVariant(), QStringLiteral("abc"), 70000, QStringLiteral("not a date"),
               std::nan(""), QVariant()}};
    const RowsetXml back = RowsetXml::fromXml(r.toXml());
    for (int col = 2; col <= 5; ++col)
        EXPECT_TRUE(back.rows[0][col].isNull()) << col;
    // Dates kept as stored text go out in ADO's form.
    r.rows = {{4, QVariant(), 1, 1, QStringLiteral("2026-12-13 09:08:07"), 7.35, QVariant()}};
    EXPECT_TRUE(r.toXml().contains("FDate='2026-12-13T09:08:07' Amount='7.35'"));
}

// Every sample written by ADO reads, with its pending changes merged.
TEST(RowsetXmlReader, ReadsEveryRealSample) {
    // Each case gives a fixture, its column count, and the IDs expected in order once pending
    // changes are merged, read from the named ID column.
    const struct {
        const char* file;
        int columns;
        QList<qlonglong> ids;
        const char* idColumn;
    } cases[] = {
        {"types_basic.xml", 5, {1, -2}, "ID"},
        {"nulls.xml", 3, {1, 2}, "ID"},
        {"strings_ascii.xml", 3, {1, 2, 3}, "ID"},
        {"multi_changes.xml", 7, {1, 3, 4, 6, 7, 8}, "ID"},
        {"text_escapes.xml", 4, {1, 3, 4}, "ID"},
        {"text_controls.xml", 7, {1, 3, 4}, "ID"},
        {"all_supported_types.xml", 31, {1, 3, 4, 5}, "ID"},
        {"name_mapping.xml", 5, {1, 3, 4}, "ID"},
        {"orders_wide_nullable_lines_shape.xml", 3, {100001, 100002}, "OrderId"},
        {"legacy_rowversion_relation_shape.xml", 2, {1, 2, 3}, "LegacyDocId"},
    };
    for (const auto& c : cases) {
        const RowsetXml r = readFixture(c.file);
        EXPECT_EQ(r.columns.size(), c.columns) << c.file;
        EXPECT_EQ(ids(r, c.idColumn), c.ids) << c.file;
    }
}

TEST(RowsetXmlReader, TakesValuesAsAdoMeantThem) {
    const RowsetXml basic = readFixture("types_basic.xml");
    // FLAG holds True in the file and must come back as a bool, not as text.
    EXPECT_EQ(basic.value(0, "FLAG"), QVariant(true));
    EXPECT_DOUBLE_EQ(basic.value(1, "AMOUNT").toDouble(), -7.89);
    EXPECT_DOUBLE_EQ(basic.value(0, "RATIO").toDouble(), 3.14159);
    EXPECT_EQ(basic.value(0, "WHEN_AT").toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));

    const RowsetXml nulls = readFixture("nulls.xml");
    EXPECT_TRUE(nulls.value(0, "MAYBE_TEXT").isNull()); // rs:forcenull
    EXPECT_FALSE(nulls.value(1, "MAYBE_TEXT").isNull());
    // An attribute that is present but empty gives an empty string, not NULL.
    EXPECT_EQ(nulls.value(1, "MAYBE_TEXT").toString(), QString());

    EXPECT_EQ(readFixture("strings_ascii.xml").value(1, "NOTE").toString(),
              QStringLiteral("Joe's Garage & <xml>"));

    // Update: the original row with the changed columns laid over it.
    const RowsetXml changes = readFixture("multi_changes.xml");
    // Row 1 carries its original columns with the changed ones laid over them: M01_TEXT shows the
    // p1 text with entities decoded.
    EXPECT_EQ(changes.value(0, "M01_TEXT").toString(), QStringLiteral("r1_p1_한글_<&'>"));
    EXPECT_EQ(changes.value(0, "M02_INT").toLongLong(), 100);
    EXPECT_DOUBLE_EQ(changes.value(0, "M03_NUM").toDouble(), 1001.1234);
    EXPECT_EQ(changes.value(0, "M05_BIN").toByteArray(), QByteArray::fromHex("0101dead"));
    EXPECT_TRUE(changes.value(4, "M01_TEXT").isNull()); // inserted with rs:forcenull

    // Raw TAB, CR and LF inside values stay what they were.
    EXPECT_TRUE(readFixture("text_escapes.xml")
                    .value(0, "TXT_VAR")
                    .toString()
                    .startsWith(QStringLiteral("row=1|phase=1|\"dq\"|'sq'|<&>|tab\tcr\rlf\nend")));
    const RowsetXml controls = readFixture("text_controls.xml");
    EXPECT_EQ(controls.value(0, "VAR_WIDE_CTL").toString(),
              QString::fromUtf16(u"W1p1\u0000\u0001\b\u000b\f\u000e\u001fZ", 12));
    EXPECT_EQ(controls.value(0, "FIXED_WIDE_CTL").toString().size(), 16); // padding kept
    EXPECT_TRUE(controls.value(1, "VAR_WIDE_CTL").isNull());

    const RowsetXml all = readFixture("all_supported_types.xml");
    EXPECT_TRUE(all.value(0, "ALL_09_Single").isNull());
    EXPECT_EQ(all.value(1, "ALL_18_GUID").toString(),
              QStringLiteral("{00000000-0000-0000-0000-000000003000}"));
    EXPECT_EQ(all.value(1, "ALL_14_DBDate").toDate(), QDate(2003, 4, 4));

    // Aliased names: the rows use c1.., the columns keep their own names.
    const RowsetXml names = readFixture("name_mapping.xml");
    // Columns keep names that are no XML names, such as ones with spaces, a leading digit, a dash
    // or Hangul.
    EXPECT_EQ(columnNames(names), QStringList({"ID", "Field Space Text", "1LeadingInteger",
                                               "Name-With-Dash", QStringLiteral("한글 필드")}));
    EXPECT_EQ(names.value(0, "Field Space Text").toString(), QStringLiteral("alpha-updated"));

    // Hex broken over lines inside the value is one value.
    const RowsetXml legacy = readFixture("legacy_rowversion_relation_shape.xml");
    EXPECT_EQ(legacy.value(2, "LegacyRowVersion").toByteArray(),
              QByteArray::fromHex("00000000000007d7"));
}

// Copies of a file in other encodings and spellings read the same.
TEST(RowsetXmlReader, AcceptsOtherSpellingsOfTheSameFile) {
    const QByteArray original = fixtureBytes("strings_ascii.xml");
    const RowsetXml want = RowsetXml::fromXml(original);
    // Re-encodes the file as UTF-16 with a byte order mark, so the reader has to detect the
    // encoding from the BOM.
    const auto utf16 = [](const QByteArray& b, QStringConverter::Encoding e) {
        QStringEncoder enc(e, QStringEncoder::Flag::WriteBom);
        return QByteArray(enc.encode(QString::fromUtf8(b)));
    };
    QByteArray doubleQuoted = original;
    // Every apostrophe can become a double quote because the fixture writes apostrophes inside
    // values as &#x27;, so raw ones only delimit attributes.
    doubleQuoted.replace('\'', '"');
    QByteArray otherPrefixes = original;
    // Renames the rs and z prefixes both in their declarations and where they are used; only the
    // declared binding may count, not the literal prefix.
    otherPrefixes.replace("xmlns:rs=", "xmlns:r=").replace("rs:", "r:");
    otherPrefixes.replace("xmlns:z=", "xmlns:zz=").replace("z:row", "zz:row");
    QByteArray reordered = original;
    // Swaps ID and NAME in row 2, since attribute order must not matter.
    reordered.replace("<z:row ID='2' NAME='reserved' NOTE=", "<z:row NAME='reserved' ID='2' NOTE=");
    QByteArray lfOnly = original;
    lfOnly.replace("\r\n", "\n");
    QByteArray named = original;
    // &#60; is the decimal form of &#x3c;, both meaning <, and apos and amp are the predefined XML
    // entities.
    named.replace("&#x27;", "&apos;").replace("&#x26;", "&amp;").replace("&#x3c;", "&#60;");

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"UTF-8 BOM", "\xEF\xBB\xBF" + original},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + original},
        {"UTF-16LE", utf16(original, QStringConverter::Utf16LE)},
        {"UTF-16BE", utf16(original, QStringConverter::Utf16BE)},
        {"double quotes", doubleQuoted},
        {"other prefixes", otherPrefixes},
        {"attribute order", reordered},
        {"LF line ends", lfOnly},
        {"named entities", named},
    };
    for (const auto& c : cases) {
        try {
            const RowsetXml got = RowsetXml::fromXml(c.bytes);
            EXPECT_EQ(columnNames(got), columnNames(want)) << c.what;
            EXPECT_EQ(got.rows, want.rows) << c.what;
        } catch (const RowsetXml::Error& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

// The variants the documentation allows: type on the column, a column
// declared beside the row type, no type at all, an empty data section.
TEST(RowsetXmlReader, AcceptsDocumentedSchemaVariants) {
    // N is declared outside the row type with a dt:type of i4 and referenced through s:attribute.
    // T has no type, and B carries rs:number 0 and a boolean type. The row adds an undeclared
    // attribute and a child element, both of which must be ignored, and B='-1' must read as true.
    const QByteArray text =
        "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
        "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>"
        "<s:Schema id='RowsetSchema'>"
        "<s:AttributeType name='N' dt:type='i4'/>"
        "<s:ElementType name='row' content='eltOnly'>"
        "<s:attribute type='N'/>"
        "<s:AttributeType name='T'/>"
        "<s:AttributeType name='B' rs:number='0' dt:type='boolean'/>"
        "<s:Extends type='rs:rowbase'/>"
        "</s:ElementType></s:Schema>"
        "<rs:data><z:row N='7' T='x' B='-1' Other='ignored'><child/></z:row></rs:data></xml>";
    const RowsetXml r = RowsetXml::fromXml(text);
    EXPECT_EQ(columnNames(r), QStringList({"N", "T", "B"}));
    EXPECT_EQ(r.rows, QList<QVariantList>({{qlonglong(7), QStringLiteral("x"), true}}));

    QByteArray empty = text;
    // Replaces everything from <rs:data> to the end with a self-closed data element, which must
    // give zero rows rather than an error.
    empty.replace(empty.mid(empty.indexOf("<rs:data>")), "<rs:data/></xml>");
    EXPECT_TRUE(RowsetXml::fromXml(empty).rows.isEmpty());
}

TEST(RowsetXmlReader, RefusesWhatIsNoRecordset) {
    const QByteArray good = fixtureBytes("types_basic.xml");
    QByteArray badBool = good;
    badBool.replace("FLAG='True'", "FLAG='maybe'");
    QByteArray badInt = good;
    badInt.replace("ID='1'", "ID='one'");
    QByteArray badEntity = good;
    // &nbsp; is not one of XML's predefined entities and no DTD declares it.
    badEntity.replace("ID='1'", "ID='&nbsp;'");
    QByteArray unknownPrefix = good;
    unknownPrefix.replace("<z:row ID='1'", "<q:row ID='1'");
    // Keeps the schema and drops the data section, so a file with no rs:data is refused.
    QByteArray noData = good.left(good.indexOf("<rs:data>")) + "</xml>";
    QByteArray gbk = good;
    // Byte 0xC4 starts a two-byte UTF-8 sequence, but 0xE3 is not a continuation byte, so the
    // input is not valid UTF-8.
    gbk.replace("ID='1'", "ID='1' X='\xC4\xE3'");

    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", ""},
        {"blanks", " \r\n "},
        {"plain text", "Tovenmark"},
        {"other XML", "<html><body/></html>"},
        {"cut short", good.left(good.size() / 2)},
        {"no data part", noData},
        {"unclosed value", "<xml a='1></xml>"},
        {"mismatched end", "<xml><a></b></xml>"},
        {"doctype", "<!DOCTYPE x [<!ENTITY e 'x'>]><xml/>"},
        {"boolean", badBool},
        {"integer", badInt},
        {"entity", badEntity},
        {"undeclared prefix", unknownPrefix},
        {"not UTF-8", gbk},
        {"deep nesting", QByteArray(100000, '<').replace('<', "<a>")},
    };
    for (const auto& c : cases)
        EXPECT_THROW(RowsetXml::fromXml(c.bytes), RowsetXml::Error) << c.what;
}
