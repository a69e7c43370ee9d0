/*
 * Gives every MDI child the base look and deletes it once it is closed.
 */
#include "shell/main/TfrmMDIChildBase.h"

#include "shell/main/TfrmBase.h"

TfrmMDIChildBase::TfrmMDIChildBase(QWidget* parent) : QWidget(parent) {
    TfrmBase::ApplyBaseLook(this);
    setAttribute(Qt::WA_DeleteOnClose);
}
