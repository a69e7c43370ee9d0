#pragma once

#include "core/DataSet.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// The one place where a stored value becomes the text a user reads. Grids,
// exports, edit boxes and the printed page all come through here, so that a
// picture such as "0.00;(0.00);'零'" or "dddd" reads the same on screen and
// on paper.

// Formats a number text with a number picture ("#,##0.00", "0.00;(0.00);'零'",
// "0%"); other texts stay as they are.
void ApplyDisplayFormat(QString& text, const QString& displayFormat);

// Writes a date-time with a display format as templates store them:
// yyyy yy m mm mmm mmmm d dd ddd dddd h hh n nn s ss z zzz am/pm ampm c,
// text in quotes copied, anything else as it stands; 'm' right after an
// hour means minutes. An empty format gives the date and the time (the time is
// left out at midnight).
QString FormatDisplayDateTime(const QDateTime& value, const QString& format);

// Reads a date or date-time text as the database and the callers write them
// ("2024-05-01", "2024-05-01 08:30:00", "2024/5/1 8:30", ISO with 'T').
std::optional<QDateTime> ParseDisplayDateTime(const QString& text);

namespace ValueText {

enum class Kind { Number, DateTime, Text };

// What a value is for display: the declared column type decides, except
// that SQLite leaves the type of computed columns open (the value's own type
// counts then) and keeps dates as ISO text (such a text is a date).
Kind kindOf(const QVariant& value, QMetaType declared = {});

// A value as a formula reads it: a number as general floating-point text, a
// date as a string value written with the picture, anything else as a
// string value ("'" + text).
QString formulaValue(const QVariant& value, const QString& displayFormat, QMetaType declared = {});

// The same for a field, honouring its text handler (a company ID read as the
// company's name): a numeric field gives the handler's text as a number,
// any other field as a string value.
QString formulaValue(const DataSet::Field& field, const QVariant& value,
                     const QString& displayFormat);

// A text of unknown kind (a print variable handed over as text) written
// with a picture: as a date-time when it reads as one, else as a number
// when it reads as one, else unchanged. A blank picture leaves it alone.
QString pictured(const QString& text, const QString& displayFormat);

// A formula value as it is shown: a string loses its marker, a number
// takes the picture.
QString shown(QString value, const QString& displayFormat);

// A field's value as grids, exports and the page show it, with the field's
// picture and text handler; an empty value shows nothing.
QString display(const DataSet::Field& field, const QVariant& value);
QString display(const QVariant& value, const QString& displayFormat, QMetaType declared = {});

// The text an edit box starts from: the value unpictured, so that editing it
// and writing it back changes nothing the user did not touch.
QString editText(const QVariant& value);

} // namespace ValueText
