/*
 * Checks two conversions against tables of expected output. smallToBig writes an amount in capital
 * Chinese numerals, and dateToChinese rewrites a date by a format pattern. Each row is converted
 * from UTF-8 and compared as text. On failure the row's input, plus the data-only flag for
 * amounts, is streamed after the check so the failing row can be told apart from its neighbours.
 * Inputs that are not amounts must throw AppError rather than return text.
 */
#include "printing/formula/ChineseNumerals.h"
#include "core/AppError.h"

#include <gtest/gtest.h>

TEST(ChineseNumerals, Amounts) {
    const struct {
        const char* amount;
        // With dataOnly set, the rows show each digit read out on its own and the fraction padded
        // to two digits: "123.4" gives five numerals, the fourth and then a zero.
        bool dataOnly;
        const char* expected;
    } cases[] = {
        {"1005", false, "壹仟零伍元整"},
        {"10.5", false, "拾元零伍角整"},
        {"12.05", false, "拾贰元零伍分"},
        {"100005", false, "拾万零伍元整"},
        {"0", false, "零整"},
        {"15", false, "拾伍元整"},
        {"12.50", false, "拾贰元伍角整"},
        {"10.00", false, "拾元整"},
        {"3.00000", false, "叁元整"},
        {"0.5", false, "零伍角整"},
        {"0.00", false, "零整"},
        {"1.005", false, "壹元零零伍厘"},
        {"1.2345", false, "壹元贰角叁分肆厘伍"},
        {"-12.5", false, "负拾贰元伍角整"},
        {"10010", false, "壹万零壹拾元整"},
        {"1000100", false, "壹佰万零壹佰元整"},
        {"100000000", false, "壹亿元整"},
        {"1000000000000", false, "壹兆元整"},
        {"120000000", false, "壹亿贰仟万元整"},
        {"007", false, "柒元整"},
        {"1e3", false, "壹仟元整"},
        {"123", true, "壹贰叁零零"},
        {"123.4", true, "壹贰叁肆零"},
        {"123.45", true, "壹贰叁肆伍"},
        {"10005", true, "壹零零零伍零零"},
        {"-5", true, "负伍零零"},
        {"1,234.50", false, "壹仟贰佰叁拾肆元伍角整"},
        {"¥1,234,567.00", false, "壹佰贰拾叁万肆仟伍佰陆拾柒元整"},
        {"-￥1,000", false, "负壹仟元整"},
        {"$ 12.05", false, "拾贰元零伍分"},
        {"1,234", true, "壹贰叁肆零零"},
    };
    // EXPECT_EQ alone would print only the two Chinese strings, so the input and flag are appended
    // to identify the row.
    for (const auto& c : cases)
        EXPECT_EQ(ChineseNumerals::smallToBig(QString::fromUtf8(c.amount), c.dataOnly),
                  QString::fromUtf8(c.expected))
            << c.amount << (c.dataOnly ? " (data only)" : "");
    // Currency signs, spaces after them and thousands separators pass in the table above, but a
    // trailing unit character, a bare sign, empty text or stray letters must throw.
    for (const char* notAnAmount : {"1,234元", "¥", "", "12a"})
        EXPECT_THROW(ChineseNumerals::smallToBig(QString::fromUtf8(notAnAmount), false), AppError)
            << notAnAmount;
}

TEST(ChineseNumerals, Dates) {
    // Single quotes around a format do not reach the output. A month or day out of range prints
    // ERROR in its place while the rest still converts, and an empty format yields empty text.
    const struct {
        const char* date;
        const char* format;
        const char* expected;
    } cases[] = {
        {"2008-01-20", "'YYYY年MM月DD日'", "贰零零捌年零壹月零贰拾日"},
        {"2008-01-20", "'YYYY年M月D日'", "贰零零捌年壹月贰拾日"},
        {"2008-10-05", "YY年MM月DD日", "零捌年零壹拾月零伍日"},
        {"2008-12-31", "yyyy-mm-dd", "贰零零捌-壹拾贰-叁拾壹"},
        {"2008/11/30", "YYYY年MM月DD日", "贰零零捌年壹拾壹月零叁拾日"},
        {"2008.11.30", "YYYY年MM月D日", "贰零零捌年壹拾壹月叁拾日"},
        {"2008-11-10", "YYYY年MM月D日", "贰零零捌年壹拾壹月壹拾日"},
        {"2008-13-32", "YYYY年MM月DD日", "贰零零捌年ERROR月ERROR日"},
        {"2008-02-15", "MM月DD日", "零贰月壹拾伍日"},
        {"2008-02-15", "YYYY年", "贰零零捌年"},
        {"2008-02-15", "YYYY 年 MM 月", "贰零零捌年 零贰月"},
        {"2008-02-15", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            ChineseNumerals::dateToChinese(QString::fromUtf8(c.date), QString::fromUtf8(c.format)),
            QString::fromUtf8(c.expected))
            << c.date << " " << c.format;
}
