#include "widgets/TfrmMDIChildBase.h"

#include "widgets/TfrmBase.h"

TfrmMDIChildBase::TfrmMDIChildBase(QWidget* parent) : QWidget(parent) {
    TfrmBase::ApplyBaseLook(this);
    setAttribute(Qt::WA_DeleteOnClose);
}
