#pragma once

#include <QString>
#include <QStringList>

// The quick-fill channels stored in QuickWayDefine: the list a combo shows,
// the rule definitions of one channel, and the changes the definition
// dialog makes. Every name reaches SQL as a bound value.
class QuickWayChannels {
public:
    // Every channel name; `preselected` receives the default channel, else
    // "淘宝" when present, else the first (empty when there is none).
    static QStringList Names(QString* preselected = nullptr);
    static bool Exists(const QString& name);
    static bool IsBuiltIn(const QString& name);
    // The definitions in row order.
    static QStringList Definitions(const QString& name);
    static bool IsDefault(const QString& name);

    // Throws AppError for a blank or used name.
    static void Add(const QString& name);
    // Throws AppError for a built-in channel.
    static void CheckRemovable(const QString& name);
    static void Remove(const QString& name);
    static void SetDefault(const QString& name);
    static void RestoreBuiltIn(const QString& name);
    // The rule rows of a channel, keyed by channel and row number.
    static int RowCount(const QString& name);
    // The number a new row of the channel takes: one after the last.
    static int NextRow(const QString& name);
    // Writes one row, as a row of the channel (taking its default flag).
    static void SaveRow(const QString& name, int row, const QString& definition, bool isNew);
    static void RemoveRow(const QString& name, int row);
    // Closes the gaps a deleted row leaves, keeping the order.
    static void Renumber(const QString& name);
};
