#pragma once

#include <QWidget>

// Base of the windows that live inside the main window (waybills, sender
// book, query). Such a window is shown maximised in its MDI frame as soon as
// it is opened, is freed when closed, and exists at most once per class:
// open it through TfrmMain::OpenMDIChild<T>().
//
// Inside the frame a window's shortcuts and mnemonics work only while the
// keyboard focus is inside it. A focused control that goes away (a cell
// editor closed under the user's hands, a control hidden) would leave the
// focus nowhere and the keys dead; the window takes the focus back to the
// nearest control that can hold it.
class TfrmMDIChildBase : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMDIChildBase(QWidget* parent = nullptr);
    ~TfrmMDIChildBase() override;

protected:
    // The keyboard focus came into the window from outside it: the user
    // is back from another window or dialog, which may have changed what
    // this one shows.
    virtual void focusEntered() {}

private:
    void focusMoved(QWidget* old, QWidget* now);

    QMetaObject::Connection m_focusWatch;
};
