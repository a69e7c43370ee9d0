/*
 * Checks that a value formatted with a display picture reads the same in the data-set grid model
 * as on a rendered label. gridText reads the display role of row 0, column 0 through a
 * DataSetModel. paperText builds a one-label template whose formula is the field's display label
 * and whose numFormat is the picture, renders it to a recording device, and joins page 0's lines.
 * Each case gets a fresh table from one RenderDb, and the field's displayFormat is set before
 * either side reads it.
 */
#include "RenderFixture.h"

#include "widgets/DataSetModel.h"

#include <gtest/gtest.h>

namespace {

// What the grid shows for the only row of a one-column data set.
QString gridText(DataSet& data) {
    DataSetModel model(&data);
    return model.index(0, 0).data(Qt::DisplayRole).toString();
}

// What a label printing that column with the same picture puts on paper.
QString paperText(DataSet& data, const QString& picture) {
    Template t;
    // The formula is the field's display label, so the label prints that column the same way the
    // second test's text handler is reached.
    TemplateLabel label = MakeLabel(20, 20, 400, 24, data.field(0).displayLabel);
    label.numFormat = picture;
    t.add(label);
    // Joining with '|' keeps any stray second line visible in the comparison instead of letting it
    // pass unseen.
    return RenderToRecorder(t, &data).device->pageTexts(0).join(u'|');
}

// A value shown in a grid reads the same as the value printed on a waybill,
// whatever the picture: shop keepers compare the two.
TEST(GridAndPaper, EveryPictureReadsTheSame) {
    struct Case {
        const char* column; // declared column
        QVariant value;
        const char* picture;
        const char* text;
    };
    const QDateTime wednesday(QDate(2026, 12, 16), QTime(9, 5, 7));
    // The three-section picture picks its section by sign: -5 takes the bracketed one, 0 the
    // quoted literal and 5 the first. -0.001 under "0.00" rounds to "0.00" with no minus sign. A
    // TEXT column holding "0012" passes a numeric picture unchanged. A TEXT column holding a
    // date-time string takes date pictures, and with an empty picture a midnight value drops its
    // time part.
    const Case cases[] = {
        {"v DOUBLE", 1234567.891, "#,##0.00", "1,234,567.89"},
        {"v DOUBLE", -5, "0.00;(0.00);'零'", "(5.00)"},
        {"v DOUBLE", 0, "0.00;(0.00);'零'", "零"},
        {"v DOUBLE", 5, "0.00;(0.00);'零'", "5.00"},
        {"v DOUBLE", -0.001, "0.00", "0.00"},
        {"v DOUBLE", 0.25, "0%", "25%"},
        {"v DOUBLE", 0.125, "0.0%", "12.5%"},
        {"v DOUBLE", 1234.5, "'¥'#,##0.00", "¥1,234.50"},
        {"v DOUBLE", 1234.5, "\"合计:\"0.0\"元\"", "合计:1234.5元"},
        {"v DOUBLE", 2.675, "0.00", "2.68"},
        {"v DOUBLE", 0.5, "#.##", ".5"},
        {"v DOUBLE", 1234.5, "0.00E+00", "1.23E+03"},
        {"v INTEGER", 42, "0000", "0042"},
        {"v INTEGER", 12, "", "12"},
        {"v DOUBLE", 0.1, "", "0.1"},
        {"v TEXT", "0012", "0.00", "0012"},
        {"v TEXT", wednesday.toString("yyyy-MM-dd HH:mm:ss"), "dddd", "星期三"},
        {"v TEXT", wednesday.toString("yyyy-MM-dd HH:mm:ss"), "ddd", "周三"},
        {"v TEXT", wednesday.toString("yyyy-MM-dd HH:mm:ss"), "yyyy年m月d日", "2026年12月16日"},
        {"v TEXT", wednesday.toString("yyyy-MM-dd HH:mm:ss"), "mmmm", "十二月"},
        {"v TEXT", wednesday.toString("yyyy-MM-dd HH:mm:ss"), "yy-mm-dd hh:nn:ss",
         "26-12-16 09:05:07"},
        {"v TEXT", wednesday.toString("yyyy-MM-dd HH:mm:ss"), "", "2026-12-16 09:05:07"},
        {"v TEXT", "2026-12-16 00:00:00", "", "2026-12-16"},
    };
    RenderDb db;
    int n = 0;
    for (const Case& c : cases) {
        const QString picture = QString::fromUtf8(c.picture);
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString() + " " +
                     c.picture);
        // ++n names the tables t1, t2, ..., so each case has its own table with its own declared
        // column type.
        auto data =
            db.table(QStringLiteral("t%1").arg(++n), QString::fromUtf8(c.column), {{c.value}});
        // The same picture goes on the field for the grid and, inside paperText, on the label, so
        // the two sides never format with different pictures.
        data->field(0).displayFormat = picture;
        EXPECT_EQ(gridText(*data), QString::fromUtf8(c.text));
        EXPECT_EQ(paperText(*data, picture), QString::fromUtf8(c.text));
    }
}

// A company kept by its ID shows and prints as the company's name.
TEST(GridAndPaper, TextHandlerNamesTheCompany) {
    RenderDb db;
    auto data = db.table(QStringLiteral("wb"), QStringLiteral("shipType INTEGER"), {{1}});
    DataSet::Field& f = data->field(0);
    f.displayLabel = QStringLiteral("快递公司");
    // The handler maps 1 to the name and any other id to an empty string. With shipType 1, both
    // outputs must show the handler's text and not the stored integer.
    f.onGetText = [](const QVariant& v) {
        return v.toInt() == 1 ? QStringLiteral("顺丰速运") : QString();
    };
    EXPECT_EQ(gridText(*data), QStringLiteral("顺丰速运"));
    EXPECT_EQ(paperText(*data, QString()), QStringLiteral("顺丰速运"));

    Template t;
    // A formula that joins the field's label with a quoted literal also passes through the
    // handler: the expected single line is the name followed by "(寄)".
    t.add(MakeLabel(20, 20, 400, 24, QStringLiteral("快递公司+'(寄)'")));
    EXPECT_EQ(RenderToRecorder(t, data.get()).device->pageTexts(0),
              QStringList{QStringLiteral("顺丰速运(寄)")});
}

} // namespace
