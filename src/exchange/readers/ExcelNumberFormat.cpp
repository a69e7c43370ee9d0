#include "exchange/readers/ExcelNumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>

ExcelNumberFormat::Kind ExcelNumberFormat::builtIn(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58)
        return Kind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 ||
        id == 56)
        return Kind::Time;
    if (id == 22)
        return Kind::DateTime;
    return Kind::Number;
}

ExcelNumberFormat::Kind ExcelNumberFormat::classify(const QString& code) {
    // Only the first section decides; the others are for negatives and text.
    bool date = false, time = false, month = false;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i);
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u';') {
            break;
        } else if (ch == u'[') {
            const int end = int(code.indexOf(u']', i));
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size() &&
                QStringLiteral("hms").contains(inner.at(0)))
                time = true;
            if (end < 0)
                break;
            i = end;
        } else {
            switch (ch.toLower().unicode()) {
            case u'y':
            case u'd':
            case u'年':
            case u'月':
            case u'日':
                date = true;
                break;
            case u'm':
                month = true;
                break;
            case u'h':
            case u's':
            case u'时':
            case u'分':
            case u'秒':
                time = true;
                break;
            case u'a':
                time = time ||
                       code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0 ||
                       code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0;
                break;
            case u'上':
                time = time || code.mid(i, 5) == QStringLiteral("上午/下午");
                break;
            default:
                break;
            }
        }
    }
    // "m" is minutes next to hours or seconds and the month otherwise.
    date = date || (month && !time);
    if (date && time)
        return Kind::DateTime;
    if (date)
        return Kind::Date;
    return time ? Kind::Time : Kind::Number;
}

QVariant ExcelNumberFormat::value(double serial, Kind kind, bool date1904) {
    if (kind == Kind::Number || !std::isfinite(serial) || serial < 0 || serial > 2958466)
        return serial;
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Rounded to the second, as Excel shows it: 0.99999999 of a day is the next day.
    const qint64 seconds = std::llround(serial * 86400.0);
    const QDate day = base.addDays(seconds / 86400);
    const QTime clock = QTime(0, 0).addSecs(int(seconds % 86400));
    switch (kind) {
    case Kind::Date:
        return day;
    case Kind::Time:
        return clock;
    default:
        return QDateTime(day, clock);
    }
}
