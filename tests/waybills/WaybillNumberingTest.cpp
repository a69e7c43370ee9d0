#include "EditorFixture.h"

#include "waybills/logic/WaybillNumbering.h"

namespace {

class WaybillNumberingTest : public EditorFixture {};

// Both ways a waybill gets a number without the user typing one: the entry
// page by the chosen mode, and an import without a number column.
TEST_F(WaybillNumberingTest, NumberFollowsTheRuleTheStoredNumbersAndTheDay) {
    const QDate today(2020, 3, 5);
    const auto at = [](int day, int h, int m, int s) {
        return QDateTime(QDate(2020, 3, day), QTime(h, m, s));
    };
    struct Stored {
        int company;
        QString number;
        QDateTime date;
    };
    const QList<Stored> sameDay = {{1, "SF0100", at(5, 0, 0, 0)},
                                   {1, "SF0099", at(5, 23, 59, 59)},
                                   {2, "YT77", at(4, 23, 59, 59)},
                                   {2, "YT0001", at(6, 0, 0, 0)}};
    struct Case {
        QString mode; // BILLNONEWTYPE, or "import"
        QList<Stored> stored;
        QString expected; // for company 1
    };
    const Case cases[] = {
        {"0", sameDay, "SF0101"},
        {"1", sameDay, "SF0100"},
        {"2", sameDay, ""},
        // Only the day's rows count, all companies, from 00:00:00 to 23:59:59.
        {"3", sameDay, "202003050003"},
        {"3", {}, "202003050001"},
        {"0", {}, ""},
        {"0", {{2, "YT77", at(5, 8, 0, 0)}}, ""},
        {"import", {{1, "201001010007", at(1, 8, 0, 0)}}, "201001010008"},
        // The greatest in text order, whatever the company.
        {"import", {{1, "0099", at(1, 8, 0, 0)}, {2, "12", at(1, 8, 0, 0)}}, "13"},
        {"import", {{1, "202003050002", at(5, 8, 0, 0)}}, "202003050003"},
        {"import", sameDay, "202003050000"},
        {"import", {}, "202003050000"},
    };
    addCompany(1, "顺丰", true);
    addCompany(2, "圆通");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode.toStdString() + " / " + c.expected.toStdString());
        ExecSQL("delete from expressList");
        for (const Stored& s : c.stored)
            addWaybill(s.company, s.number, "收件人", s.date);
        if (c.mode == "import") {
            EXPECT_EQ(WaybillNumbering::firstImported(today), c.expected);
        } else {
            WriteComSys("BILLNONEWTYPE", c.mode);
            EXPECT_EQ(WaybillNumbering::proposed(1, today), c.expected);
        }
    }
}

} // namespace
