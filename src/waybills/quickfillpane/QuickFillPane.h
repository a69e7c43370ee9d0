#pragma once

#include "waybills/quickfill/QuickFillParser.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

// The "快速通道" page of the waybill window: the seller pastes the buyer's
// delivery data and the pane reads it by the rules of the chosen channel.
// The window embeds it and writes the result into its waybill editor when
// recipientParsed arrives; nothing is written when nothing was recognised.
class QuickFillPane : public QWidget {
    Q_OBJECT
public:
    explicit QuickFillPane(QWidget* parent = nullptr);

    static const QString Placeholder;

    // Reads the channel list again and preselects the default channel.
    void refreshChannels();
    QString channel() const;
    // Parses the text box by the selected channel.
    void parse();
    // Clears the box, pastes the clipboard and parses it.
    void pasteAndParse();
    bool helpVisible() const;
    void setHelpVisible(bool visible);

signals:
    void recipientParsed(const QuickFillResult& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshHelp();
    void showPlaceholder();

    QLabel* m_help;
    QToolButton* m_toggleHelp;
    QComboBox* m_channels;
    QPlainTextEdit* m_text;
    QAction* m_oneKey;
    bool m_channelsRead = false;
    bool m_showingPlaceholder = false;
};
