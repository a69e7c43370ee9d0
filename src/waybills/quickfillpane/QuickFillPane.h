#pragma once

#include "waybills/quickfill/QuickFillParser.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QPlainTextEdit;
class QToolButton;

// The "快速通道" page of the waybill window: the seller pastes the buyer's
// delivery data and the pane reads it by the rules of the chosen channel.
// The window embeds it: it starts a waybill when parseStarting arrives,
// writes the result into its waybill editor when recipientParsed arrives
// (nothing is written when nothing was recognised) and opens the channel
// definitions when defineRequested arrives.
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
    // Clears the box, pastes the clipboard and parses it; a faulty rule
    // shows its message.
    void pasteAndParse();
    // "一键填入" with its shortcut; the window adds it to itself so that the
    // shortcut works wherever the focus is.
    QAction* oneKeyAction() const { return m_oneKey; }
    bool helpVisible() const;
    void setHelpVisible(bool visible);

signals:
    // A text is about to be parsed (it is not blank).
    void parseStarting();
    void recipientParsed(const QuickFillResult& result);
    // "设置我的快速通道": the channel list is read again afterwards.
    void defineRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildHelp();
    void BuildTextBox();
    void refreshHelp();
    // Runs a parse started by the user: a faulty definition shows its message.
    void parseShowingErrors();
    void showPlaceholder();

    QLabel* m_help;
    QScrollArea* m_helpArea;
    QToolButton* m_toggleHelp;
    QComboBox* m_channels;
    QPlainTextEdit* m_text;
    QAction* m_oneKey;
    bool m_channelsRead = false;
    bool m_showingPlaceholder = false;
};
