/*
 * Turns a pasted shop-order text into eleven recipient items. parse splits the text into lines.
 * For the "淘宝" channel it reduces a page of more than 15 lines to its address line and collects
 * the customer ID and buyer note from it. It then drops blank lines and lets the k-th definition
 * read the k-th line through applyRule, which copies the text at each "{n}" marker into item n.
 * Afterwards it derives the city from the address, applies the channel clean-ups and removes
 * spaces from every item except the city.
 */
#include "waybills/quickfill/QuickFillParser.h"

#include "core/AppError.h"
#include "printing/formula/GbkText.h"
#include "waybills/logic/WaybillColumns.h"

#include <QRegularExpression>

// The rules were written against 1-based text positions where 0 means "not
// found"; the helpers below keep that arithmetic so a user's definition
// means what it always meant.
namespace {

// The full-width comma that the 淘宝 and 拍拍 line layouts are counted and padded by.
const QString kComma = QStringLiteral("，");

bool isBlankChar(QChar c) {
    // Anything at or below U+0020 counts as blank: half-width space, tab, line breaks and the
    // other control characters.
    return c.unicode() <= ' ';
}

// Trims control characters and half-width spaces only: a full-width space
// is text, and a line holding one is not blank.
QString trimmed(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlankChar(s[b]))
        ++b;
    while (e > b && isBlankChar(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

QString trimmedLeft(const QString& s) {
    qsizetype b = 0;
    while (b < s.size() && isBlankChar(s[b]))
        ++b;
    return s.mid(b);
}

bool isBlank(const QString& s) {
    return trimmed(s).isEmpty();
}

qsizetype pos(const QString& sub, const QString& s) {
    // Gives a 1-based position, or 0 when absent; an empty needle also gives 0, where indexOf
    // would report a match at the start.
    return sub.isEmpty() ? 0 : s.indexOf(sub) + 1;
}

QString copy(const QString& s, qsizetype index, qsizetype count) {
    if (count <= 0)
        return {};
    // An index below 1 reads from the start, so copy(s, 0, 3) equals copy(s, 1, 3); a count past
    // the end is cut short by mid.
    if (index < 1)
        index = 1;
    return s.mid(index - 1, count);
}

qsizetype gbkBytes(QStringView text) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = GbkText::charLength(text, i);
        // When charLength reports two code units, the surrogate pair is combined into one code
        // point before its width is taken.
        bytes += GbkText::byteWidth(len == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1])
                                             : char32_t(text[i].unicode()));
        i += len;
    }
    return bytes;
}

QString withoutSpaces(const QString& s) {
    // Spaces are removed anywhere in the text, not only at the ends.
    QString out = trimmed(s);
    out.remove(QLatin1Char(' '));
    out.remove(QChar(0x3000));
    return out;
}

// The order page puts a separator character after the colon of the
// address line, and under some layouts the address on the next line.
QString addressOfPage(const QStringList& lines, QString& memo) {
    const QString addressMark = QStringLiteral("收货地址：");
    // The lines are searched from the last one upward, so the lowest address line wins; a buyer
    // note at or below it is kept in memo.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines[i];
        if (line.contains(QStringLiteral("买家留言：")))
            memo = trimmed(copy(line, 6, line.size()));
        const qsizetype p = pos(addressMark, line);
        if (p == 0)
            continue;
        // Skips the five-character mark and the separator after it: with the mark at p = 1, the
        // address starts at position 7.
        QString address = copy(line, p + addressMark.size() + 1, line.size());
        const qsizetype cut = address.indexOf(QStringLiteral("一键免拨号轻松与买家电话沟通~"));
        if (cut >= 0)
            address.truncate(cut);
        address = trimmed(address);
        // When nothing follows the mark on its own line, the first non-blank line below it becomes
        // the address.
        for (qsizetype j = i + 1; address.isEmpty() && j < lines.size(); ++j)
            address = trimmed(lines[j]);
        return address;
    }
    return {};
}

} // namespace

const QString QuickFillParser::NothingFoundMessage = QStringLiteral(
    "系统没有解析出任何收货信息，您的操作可能有误。\r请仔细察看通道左侧帮助文字并按要求操作！");

QString QuickFillResult::column(int item) {
    static const QStringList columns = WaybillColumns::orderItems();
    // An item of -1, or one past the list, gives an empty QString.
    return columns.value(item);
}

QString QuickFillResult::caption(int item) {
    if (item == QuickFillParser::Skip)
        return QStringLiteral("不需要的数据");
    const WaybillColumns::Column* c = WaybillColumns::find(column(item));
    return c ? c->caption : QString();
}

bool QuickFillResult::isEmpty() const {
    using P = QuickFillParser;
    // A result counts as empty unless it has a phone, a mobile, a zip, or both a name and an
    // address.
    return (isBlank(value(P::Name)) || isBlank(value(P::Address))) && isBlank(value(P::Phone)) &&
           isBlank(value(P::Mobile)) && isBlank(value(P::Zip));
}

QList<QPair<QString, QString>> QuickFillResult::waybillValues(bool newWaybill) const {
    using P = QuickFillParser;
    QList<QPair<QString, QString>> values;
    for (int item : {P::Name, P::Address, P::Phone, P::Mobile, P::Zip, P::City, P::Unit, P::Memo,
                     P::Memo2, P::Goods})
        values.append({column(item), value(item)});
    if (newWaybill || !isBlank(value(P::ClientId)))
        values.append({column(P::ClientId), value(P::ClientId)});
    return values;
}

QStringList QuickFillParser::splitLines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // Each CRLF counts as one break, so "a\r\nb" gives two lines, not three.
    QStringList lines = text.split(breaks);
    // A final line break ends the last line rather than starting another.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString QuickFillParser::buyerInBrackets(const QString& line) {
    const QString open = QStringLiteral("买家（");
    const QChar close(0xFF09);
    // Each occurrence of the opening mark is tried in turn; the first one that has a fitting close
    // bracket decides the result.
    for (qsizetype start = line.indexOf(open); start >= 0; start = line.indexOf(open, start + 1)) {
        const qsizetype from = start + open.size();
        // The longest bracketed text within the bound wins, as a greedy
        // pattern would take it.
        QString best;
        bool matched = false;
        // Close brackets are scanned left to right, and the scan stops once the enclosed text
        // passes 50 GBK bytes. Every text of at least 3 bytes replaces best, so the last fitting
        // one is kept, which is the longest.
        for (qsizetype end = line.indexOf(close, from); end >= 0;
             end = line.indexOf(close, end + 1)) {
            const qsizetype bytes = gbkBytes(QStringView(line).mid(from, end - from));
            if (bytes > 50)
                break;
            if (bytes >= 3) {
                best = line.mid(from, end - from);
                matched = true;
            }
        }
        if (matched)
            return trimmed(best);
    }
    return {};
}

QString QuickFillParser::customerIdOfPage(const QStringList& lines) {
    // The lines are joined so the nickname can be searched across the whole page, then cut back at
    // its own line end below.
    const QString whole = lines.join(QStringLiteral("\r\n"));
    const QString nick = QStringLiteral("昵称：");
    const qsizetype at = whole.indexOf(nick);
    if (at >= 0) {
        // Only the 99 characters after the mark are examined, with leading blanks skipped.
        const QString after = trimmedLeft(whole.mid(at + nick.size(), 99));
        const qsizetype space = after.indexOf(QLatin1Char(' '));
        // A nickname at the end of its line must not take the next line in.
        const qsizetype lineEnd = after.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (lineEnd >= 0 && (space < 0 || lineEnd < space))
            return after.left(lineEnd);
        // space + 1 keeps the space in the result, and withoutSpaces in parse removes it later. A
        // nickname with no space and no line end in range gives an empty ID.
        return space >= 0 ? after.left(space + 1) : QString();
    }
    // Without a nickname, buyer brackets are looked for from the 16th line on. The first line
    // holding the mark decides, even when its brackets do not fit.
    for (qsizetype i = 15; i < lines.size(); ++i)
        if (lines[i].contains(QStringLiteral("买家（")))
            return buyerInBrackets(lines[i]);
    return {};
}

QString QuickFillParser::destinationOf(const QString& addressIn) {
    const QString address = trimmed(addressIn);
    // marker is the length of the province mark: 1 for "省" and 3 for "自治区".
    qsizetype a = pos(QStringLiteral("省"), address);
    qsizetype marker = 1;
    if (a == 0) {
        a = pos(QStringLiteral("自治区"), address);
        marker = 3;
    }
    const qsizetype c = pos(QStringLiteral("市"), address);
    // For "广东省深圳市南山区", a = 3 and c = 6, so the city is copy(address, 4, 2) = "深圳" and the result
    // is "广东 深圳". For "广西壮族自治区南宁市", a = 5 and c = 10, so the city is copy(address, 8, 2) = "南宁".
    if (a > 0 && c > 0 && a < c) {
        const QString three = address.left(3);
        const QString province =
            three == QStringLiteral("内蒙古") || three == QStringLiteral("黑龙江")
                ? three
                : address.left(2);
        const QString city = copy(address, a + marker, c - a - marker);
        return trimmed(province) + QLatin1Char(' ') + trimmed(city);
    }
    if (a == 0)
        for (const char* city : {"北京", "天津", "上海", "重庆"})
            if (address.contains(QString::fromUtf8(city)))
                return QString::fromUtf8(city);
    return {};
}

void QuickFillParser::applyRule(const QString& channel, int rowCount, QString definition,
                                QString line, QuickFillResult& result) {
    const qsizetype commas = line.count(kComma);
    if (channel == QStringLiteral("淘宝") && (commas == 3 || commas == 4)) {
        // Orders without a fixed-line phone lack its field; an empty one
        // keeps the address and postcode in their places.
        if (commas == 3)
            line.insert(line.indexOf(kComma, line.indexOf(kComma) + 1), kComma);
        const qsizetype first = line.indexOf(kComma);
        // Unless the first comma already follows a half-width space, every comma gets a space in
        // front; the check keeps a padded line from being padded twice.
        if (first == 0 || line[first - 1] != QLatin1Char(' '))
            line.replace(kComma, QStringLiteral(" ，"));
    }
    if (channel == QStringLiteral("拍拍") && rowCount == 1 && commas == 3)
        line.insert(line.indexOf(kComma) + 1, kComma);
    // A definition without both braces reads nothing from its line.
    if (!definition.contains(QLatin1Char('{')) || !definition.contains(QLatin1Char('}')))
        return;
    int rounds = 0;
    do {
        // The tenth round throws. This ends a definition that never runs out of "}", and it also
        // limits a definition to nine markers.
        if (++rounds == 10)
            throw AppError(QStringLiteral("自定义通道格式设置有误，进入死循环，程序强制终止！"));
        const qsizetype p = pos(QStringLiteral("{"), definition);
        const qsizetype q = pos(QStringLiteral("}"), definition);
        bool ok = false;
        // This reads the number between the first "{" and the first "}"; only -1 (Skip) through 10
        // are accepted.
        const int item = copy(definition, p + 1, q - p - 1).toInt(&ok);
        if (!ok || item < -1 || item >= QuickFillResult::ItemCount)
            throw AppError(QStringLiteral("快速通道格式设置有误，{}内必须是一个有效的项目号。"));
        const QString rest = copy(definition, q + 1, definition.size());
        QString sep;
        // 9999 stands for the rest of the line.
        qsizetype len = 9999;
        if (!isBlank(rest) && rest.contains(QLatin1Char('{')) && rest.contains(QLatin1Char('}'))) {
            sep = copy(rest, 1, pos(QStringLiteral("{"), rest) - 1);
            const qsizetype at = pos(sep, line);
            // len is measured from p, the marker's position in the definition, so the line is read
            // at the same offsets. With definition "{0}，{1}" and line "张三，北京": p = 1, sep = "，",
            // at = 3 and len = 2, so item 0 gets "张三".
            len = at > 0 ? at - p : 9999;
        } else if (!isBlank(rest)) {
            // Literal text after the last marker ends the field where it first occurs in the line.
            // If that text is absent, len goes negative and copy gives nothing.
            len = pos(rest, line) - p;
        }
        if (item != Skip)
            result.items[size_t(item)] += copy(line, p, len);
        // Removing q characters drops everything through the "}"; leading literal text before the
        // next "{" goes too, leaving "{1}" in the example.
        definition.remove(0, q);
        const qsizetype next = definition.indexOf(QLatin1Char('{'));
        if (next > 0)
            definition.remove(0, next);
        // p + len removes the field and the first separator character, which is three characters
        // ("张三，") in the example; the next line removes the rest of a longer separator.
        line.remove(0, std::max<qsizetype>(0, p + len));
        if (!isBlank(sep))
            line.remove(0, std::max<qsizetype>(0, sep.size() - 1));
    } while (definition.contains(QLatin1Char('}')));
}

QString QuickFillParser::tooLongText(qsizetype length) {
    return QStringLiteral("复制的内容太长（%1个字符），快速通道一次只识别一个订单的收货信息，"
                          "最多%2个字符。\r请只复制该订单的页面后再试！")
        .arg(length)
        .arg(MaxTextLength);
}

QuickFillResult QuickFillParser::parse(const QString& channel, const QStringList& definitions,
                                       const QString& text) {
    // The length is checked before any splitting, so an oversized text costs no parsing.
    if (text.size() > MaxTextLength)
        throw AppError(tooLongText(text.size()));
    QStringList lines = splitLines(text);
    QString pageMemo, pageId;
    // More than 15 lines is taken to be a whole order page.
    if (channel == QStringLiteral("淘宝") && lines.size() > 15) {
        pageId = customerIdOfPage(lines);
        lines = QStringList{addressOfPage(lines, pageMemo)};
    }
    // Blank lines are dropped after the page reduction, so rule k reads the k-th non-blank line; a
    // rule without a line reads an empty text.
    lines.removeIf([](const QString& line) { return isBlank(line); });

    QuickFillResult result;
    result.lines = lines;
    for (qsizetype k = 0; k < definitions.size(); ++k)
        applyRule(channel, int(definitions.size()), definitions[k],
                  k < lines.size() ? lines[k] : QString(), result);

    auto& v = result.items;
    // A city is derived only when no rule filled one. The page's note and ID then override
    // whatever the rules put in those items.
    if (isBlank(v[City]))
        v[City] = destinationOf(v[Address]);
    if (!pageMemo.isEmpty())
        v[Memo] = pageMemo;
    if (!pageId.isEmpty())
        v[ClientId] = pageId;
    if (isBlank(v[City]) && v[Address].count(QLatin1Char(' ')) > 2) {
        const qsizetype first = v[Address].indexOf(QLatin1Char(' '));
        const qsizetype second = v[Address].indexOf(QLatin1Char(' '), first + 1);
        // The fallback city is the text between the first and second space, including the second
        // space, which the trimming below removes.
        v[City] = v[Address].mid(first + 1, second - first);
    }
    if (channel == QStringLiteral("淘宝(发货管理)"))
        for (const char* mark : {"旺旺在线", "旺旺离线", "手机在线"})
            if (v[ClientId].contains(QString::fromUtf8(mark), Qt::CaseInsensitive)) {
                v[ClientId].remove(QString::fromUtf8(mark), Qt::CaseInsensitive);
                break;
            }
    for (int item = 0; item < QuickFillResult::ItemCount; ++item)
        v[size_t(item)] = item == City ? trimmed(v[size_t(item)]) : withoutSpaces(v[size_t(item)]);

    const QString phoneMark = QStringLiteral("联系电话：");
    // A mobile starting with "联系电话：" is split only while the phone is blank. A number beginning
    // with 1 stays in the mobile; any other number moves to the phone.
    if (v[Mobile].startsWith(phoneMark) && isBlank(v[Phone])) {
        const QString number = trimmed(v[Mobile].mid(phoneMark.size()));
        if (number.startsWith(QLatin1Char('1'))) {
            v[Mobile] = number;
        } else {
            v[Phone] = number;
            v[Mobile].clear();
        }
    }
    return result;
}
