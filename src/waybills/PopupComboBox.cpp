/*
 * Emits aboutToShowPopup just before the list opens, so handlers can refill it.
 */
#include "waybills/PopupComboBox.h"

void PopupComboBox::showPopup() {
    emit aboutToShowPopup();
    QComboBox::showPopup();
}
