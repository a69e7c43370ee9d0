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
    static void Remove(const QString& name);
    static void SetDefault(const QString& name);
    static void RestoreBuiltIn(const QString& name);
    // Closes the gaps a deleted row leaves, keeping the order.
    static void Renumber(const QString& name);
};
