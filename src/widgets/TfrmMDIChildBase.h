#pragma once

#include <QWidget>

// Base of the windows that live inside the main window (waybills, sender
// book, query). Such a window is shown maximised in its MDI frame as soon as
// it is opened, is freed when closed, and exists at most once per class:
// open it through TfrmMain::OpenMDIChild<T>().
class TfrmMDIChildBase : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMDIChildBase(QWidget* parent = nullptr);
};
