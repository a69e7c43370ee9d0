#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Writes a date-time with a display format as templates store them:
// yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz am/pm ampm c,
// text in quotes copied, anything else as it stands; 'm' right after an
// hour means minutes. An empty format gives the date and the time (the time is
// left out at midnight).
QString FormatDisplayDateTime(const QDateTime& value, const QString& format);

// Reads a date or date-time text as the database and the callers write them
// ("2024-05-01", "2024-05-01 08:30:00", "2024/5/1 8:30", ISO with 'T').
std::optional<QDateTime> ParseDisplayDateTime(const QString& text);
