/*
 * Tests QuickFillParser and QuickFillResult directly from channel names, rule rows and pasted
 * text, with no database. In a rule row, {n} names an item number, {-1} skips a field, and any
 * other text is literal separator or prefix. Each parse case checks every one of the ItemCount
 * items against an expected map, so an unexpected filled column fails as surely as a missing one.
 * orderPage builds whole shop pages, which exercise the scan for nickname, buyer's note and
 * address line. Faulty rules raise application errors, which AppErrorText catches for comparison
 * by message text.
 */
#include "waybills/quickfill/QuickFillParser.h"

#include "support/TestEnv.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// The first two rules differ only in the spaces before their full-width commas; kShipping
// separates fields by three spaces or by comma and space.
const char* const kTaobao = "{0} ，{4} ，{3}，{1} ，{5}";
const char* const kPaipai = "{0}，{4}，{3}，{1}，{5}";
const char* const kShipping = "{10}   {1}， {5}， {0}， {3}   {4}";

// A full order page as the shop shows it: more than fifteen lines, the
// nickname near the top, the address and the buyer's note further down.
QString orderPage(const QString& nickLine, const QString& addressLines, const QString& tail = {}) {
    // Builds two header lines, the nickname line, fourteen filler lines of which five (i = 0, 3,
    // 6, 9, 12) are blank, then the address lines, a note line with padding, a closing header and
    // the tail. The lines are joined with CRLF. With an empty tail the text ends on an empty line.
    QStringList lines;
    lines << "卖家中心"
          << "交易管理" << nickLine;
    for (int i = 0; i < 14; ++i)
        lines << (i % 3 == 0 ? QString() : QStringLiteral("订单信息第%1行").arg(i));
    lines << addressLines << "买家留言：  请尽快发货 "
          << "物流信息" << tail;
    return lines.join("\r\n");
}

// One parse case: a label for failure messages, the channel name passed to parse, the channel's
// rule rows in order, and the pasted text.
struct Case {
    const char* what;
    const char* channel;
    QStringList definitions;
    QString text;
    QMap<QString, QString> expected; // every other column must stay empty
};

TEST(QuickFillParser, PastedTextsFillTheRecipient) {
    // The same four-field shape maps differently by channel. Under kTaobao the phone goes to
    // toMphone; under kPaipai the second placeholder {4} stays empty and the phone lands in
    // toUnMPhone. toCity is derived from the address when the rule gives none: 浙江省杭州市 yields "浙江
    // 杭州", a municipality such as 上海市 yields "上海", and a city before its province yields nothing.
    // Spaces are removed when pieces fill toAdd or innerGoods. Under 联系电话, a phone with a dash
    // fills toUnMPhone and an eleven-digit one fills toMphone.
    const Case cases[] = {
        {"taobao line without fixed-line phone",
         "淘宝",
         {kTaobao},
         "张三，13800001111，浙江省杭州市西湖区文三路1号，310000",
         {{"toName", "张三"},
          {"toMphone", "13800001111"},
          {"toAdd", "浙江省杭州市西湖区文三路1号"},
          {"toZip", "310000"},
          {"toCity", "浙江 杭州"}}},
        {"taobao line with all five fields",
         "淘宝",
         {kTaobao},
         "张三，13800001111，0571-88886666，上海市浦东新区世纪大道100号，200120",
         {{"toName", "张三"},
          {"toMphone", "13800001111"},
          {"toUnMPhone", "0571-88886666"},
          {"toAdd", "上海市浦东新区世纪大道100号"},
          {"toZip", "200120"},
          {"toCity", "上海"}}},
        {"paipai single row leaves the second field empty",
         "拍拍",
         {kPaipai},
         "李四，13900002222，广东省深圳市南山区科技园，518000",
         {{"toName", "李四"},
          {"toUnMPhone", "13900002222"},
          {"toAdd", "广东省深圳市南山区科技园"},
          {"toZip", "518000"},
          {"toCity", "广东 深圳"}}},
        {"literal prefix is skipped by its length",
         "mine",
         {"姓名是：{0}"},
         "abcd王五",
         {{"toName", "王五"}}},
        {"pieces of one item join in row order, blank lines dropped",
         "mine",
         {"{0}", "{1}", "{1}"},
         "赵六\n\n   \n北京市朝阳区\n\n建国路8号\n",
         {{"toName", "赵六"}, {"toAdd", "北京市朝阳区建国路8号"}, {"toCity", "北京"}}},
        {"autonomous region",
         "mine",
         {"{1}"},
         "广西壮族自治区南宁市青秀区",
         {{"toAdd", "广西壮族自治区南宁市青秀区"}, {"toCity", "广西 南宁"}}},
        {"three-character province",
         "mine",
         {"{1}"},
         "黑龙江省哈尔滨市南岗区",
         {{"toAdd", "黑龙江省哈尔滨市南岗区"}, {"toCity", "黑龙江 哈尔滨"}}},
        {"inner mongolia",
         "mine",
         {"{1}"},
         "内蒙古自治区呼和浩特市新城区",
         {{"toAdd", "内蒙古自治区呼和浩特市新城区"}, {"toCity", "内蒙古 呼和浩特"}}},
        {"city before province gives no destination",
         "mine",
         {"{1}"},
         "苏州市吴中区江苏省",
         {{"toAdd", "苏州市吴中区江苏省"}}},
        {"second space-separated part when nothing else",
         "mine",
         {"{1}"},
         "广东 深圳 南山区 科技园",
         {{"toAdd", "广东深圳南山区科技园"}, {"toCity", "深圳"}}},
        {"destination given by the rule is kept",
         "mine",
         {"{1}，{6}"},
         "浙江省杭州市，宁波",
         {{"toAdd", "浙江省杭州市"}, {"toCity", "宁波"}}},
        {"contact phone that is a landline",
         "mine",
         {"{0}", "{4}"},
         "孙七\n联系电话： 0571-88886666",
         {{"toName", "孙七"}, {"toUnMPhone", "0571-88886666"}}},
        {"contact phone that is a mobile",
         "mine",
         {"{0}", "{4}"},
         "孙七\n联系电话：13812345678",
         {{"toName", "孙七"}, {"toMphone", "13812345678"}}},
        {"rows beyond the text have no effect",
         "mine",
         {"{0}", "{4}", "{5}", "{8}"},
         "周八\n13700003333",
         {{"toName", "周八"}, {"toMphone", "13700003333"}}},
        {"skipped data and every remaining item",
         "mine",
         {"{-1}|{2}|{7}|{9}", "{10}；{8}"},
         "无用|某某公司|衣服 两件|加急\nbuyer01；周末送",
         {{"toUnit", "某某公司"},
          {"innerGoods", "衣服两件"},
          {"FMemo2", "加急"},
          {"clientID", "buyer01"},
          {"FMemo", "周末送"}}},
        {"nine placeholders are allowed",
         "mine",
         {"{0},{-1},{-1},{-1},{-1},{-1},{-1},{-1},{4}"},
         "吴九,a,b,c,d,e,f,g,13600004444",
         {{"toName", "吴九"}, {"toMphone", "13600004444"}}},
        {"shipping page strips the online marker",
         "淘宝(发货管理)",
         {kShipping},
         "buyer旺旺在线   浙江省杭州市西湖区文三路， 310000， 张三， 0571-1234   13800001111",
         {{"clientID", "buyer"},
          {"toAdd", "浙江省杭州市西湖区文三路"},
          {"toZip", "310000"},
          {"toName", "张三"},
          {"toUnMPhone", "0571-1234"},
          {"toMphone", "13800001111"},
          {"toCity", "浙江 杭州"}}},
        {"full taobao page: nickname, note and the address line",
         "淘宝",
         {kTaobao},
         orderPage("买家昵称： tb_buyer 旺旺在线",
                   "收货地址：\t张三，13800001111，浙江省杭州市西湖区文三路1号，310000"
                   "一键免拨号轻松与买家电话沟通~"),
         {{"clientID", "tb_buyer"},
          {"FMemo", "请尽快发货"},
          {"toName", "张三"},
          {"toMphone", "13800001111"},
          {"toAdd", "浙江省杭州市西湖区文三路1号"},
          {"toZip", "310000"},
          {"toCity", "浙江 杭州"}}},
        {"full taobao page: address on the next line, buyer in brackets",
         "淘宝",
         {kTaobao},
         orderPage("订单号：123",
                   "收货地址：\r\n\r\n李四，13900002222，0755-1234，广东省深圳市南山区，518000",
                   "买家（小明 同学）"),
         {{"clientID", "小明同学"},
          {"FMemo", "请尽快发货"},
          {"toName", "李四"},
          {"toMphone", "13900002222"},
          {"toUnMPhone", "0755-1234"},
          {"toAdd", "广东省深圳市南山区"},
          {"toZip", "518000"},
          {"toCity", "广东 深圳"}}},
        {"nickname at the end of its line stops there",
         "淘宝",
         {kTaobao},
         orderPage("昵称：tb_alone", "收货地址：\t王五，13500005555，重庆市渝中区，400010"),
         {{"clientID", "tb_alone"},
          {"FMemo", "请尽快发货"},
          {"toName", "王五"},
          {"toMphone", "13500005555"},
          {"toAdd", "重庆市渝中区"},
          {"toZip", "400010"},
          {"toCity", "重庆"}}},
    };
    for (const Case& c : cases) {
        // parse is static and needs no fixture or database; the channel name alone selects the
        // page-scanning behaviour.
        const QuickFillResult r = QuickFillParser::parse(c.channel, c.definitions, c.text);
        for (int item = 0; item < QuickFillResult::ItemCount; ++item) {
            const QString column = QuickFillResult::column(item);
            // A column absent from the expected map must come back empty, because QMap::value
            // returns an empty QString for a missing key.
            EXPECT_EQ(r.value(item), c.expected.value(column))
                << c.what << ": " << column.toStdString();
        }
    }
}

// Byte lengths are counted as in GBK: two bytes per Chinese character and one per ASCII character.
// An ID of 3 to 50 bytes inclusive is accepted, so 25 repeated characters (50 bytes) pass and 26
// (52 bytes) give an empty result. With two closing brackets, the inner text runs to the later one
// as long as it fits. A first bracket that is too long gives way to a later 买家（ on the same line.
TEST(QuickFillParser, BuyerInBracketsCountsGbkBytes) {
    const struct {
        QString line, id;
    } cases[] = {
        {"买家（小明）", "小明"}, // 4 bytes
        {"买家（ab）", ""},       // 2 bytes: too short
        {"买家（abc）", "abc"},   // 3 bytes
        {"买家（" + QString(25, QChar(0x738B)) + "）", QString(25, QChar(0x738B))}, // 50 bytes
        {"买家（" + QString(26, QChar(0x738B)) + "）", ""},                         // 52 bytes
        {"买家（王）d）", "王）d"}, // the longest bracket within the bound
        {"买家（" + QString(30, QChar(0x738B)) + "买家（小红）", "小红"}, // a later one that fits
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuickFillParser::buyerInBrackets(c.line), c.id) << c.line.toStdString();
}

TEST(QuickFillParser, NothingRecognisedAndFaultyDefinitions) {
    // A name with an address, or any phone or postcode, is worth a waybill.
    EXPECT_FALSE(QuickFillParser::parse("mine", {"{0}", "{1}"}, "张三\n杭州").isEmpty());
    EXPECT_FALSE(QuickFillParser::parse("mine", {"{5}"}, "310000").isEmpty());
    EXPECT_TRUE(QuickFillParser::parse("mine", {"{7}"}, "衣服").isEmpty());
    EXPECT_TRUE(QuickFillParser::parse("mine", {"{0}"}, "只有姓名").isEmpty());
    // The page still yields a nickname and the buyer's note, yet isEmpty is true, so clientID and
    // FMemo do not count toward a waybill.
    EXPECT_TRUE(
        QuickFillParser::parse("淘宝", {kTaobao}, orderPage("昵称：x y", "没有地址")).isEmpty());
    const QString badItem = "快速通道格式设置有误，{}内必须是一个有效的项目号。";
    const QString loop = "自定义通道格式设置有误，进入死循环，程序强制终止！";
    const struct {
        const char* definition;
        QString error;
    } cases[] = {
        {"{x}", badItem}, {"{11}", badItem}, {"{-2}", badItem},
        {"{}", badItem},  {"}{0}", badItem}, {"{0}{0}{0}{0}{0}{0}{0}{0}{0}{0}", loop},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppErrorText([&] { QuickFillParser::parse("mine", {c.definition}, "abc"); }),
                  c.error)
            << c.definition;
}

} // namespace

namespace {

TEST(QuickFillParser, WhatTheWaybillAndTheBoxReceive) {
    const QuickFillResult page = QuickFillParser::parse(
        "淘宝", {kTaobao}, orderPage("订单号：1", "收货地址：\t张三，13800001111，杭州市，310000"));
    // lines holds only what was read: the address line without its 收货地址： prefix and tab, with the
    // page's other lines left out.
    EXPECT_EQ(page.lines, QStringList({"张三，13800001111，杭州市，310000"}));
    const QuickFillResult r = QuickFillParser::parse("mine", {"{0}", "{1}"}, "\n王五\n \n上海市\n");
    // Blank and whitespace-only lines are dropped, so the two read lines are numbered 1 and 2 for
    // the rule rows.
    EXPECT_EQ(r.lines, QStringList({"王五", "上海市"}));

    using Values = QList<QPair<QString, QString>>;
    // waybillValues lists these ten columns in this fixed order. toCity is filled even though no
    // rule row named it.
    const Values ten = {{"toName", "王五"}, {"toAdd", "上海市"}, {"toUnMPhone", ""},
                        {"toMphone", ""},   {"toZip", ""},       {"toCity", "上海"},
                        {"toUnit", ""},     {"FMemo", ""},       {"FMemo2", ""},
                        {"innerGoods", ""}};
    // A waybill being edited keeps its customer ID when none was found.
    EXPECT_EQ(r.waybillValues(false), ten);
    // Passing true appends clientID even when it is empty, which clears the field of a new
    // waybill.
    EXPECT_EQ(r.waybillValues(true), ten + Values({{"clientID", ""}}));
    QuickFillResult withId = r;
    // items can be written directly; waybillValues then appends a found clientID whatever the
    // flag.
    withId.items[QuickFillParser::ClientId] = "buyer";
    EXPECT_EQ(withId.waybillValues(false), ten + Values({{"clientID", "buyer"}}));
}

} // namespace
