#pragma once

#include "widgets/TfrmBase.h"

class QComboBox;
class QPushButton;
class SkinEngine;

// "更换皮肤": previews the skins of the skins folder on the running program
// and stores the chosen one for the next starts.
class TFrmSetSkin : public TfrmBase {
    Q_OBJECT
public:
    explicit TFrmSetSkin(SkinEngine& skin, QWidget* parent = nullptr);

    QComboBox* SkinLBE() const { return m_skinLBE; }
    QPushButton* SavBtn() const { return m_savBtn; }
    QPushButton* btnWinSkin() const { return m_btnWinSkin; }

private:
    void SkinLBEChange();
    void btnWinSkinClick();
    void SavBtnClick();

    SkinEngine& m_skin;
    QComboBox* m_skinLBE = nullptr;
    QPushButton* m_btnWinSkin = nullptr;
    QPushButton* m_savBtn = nullptr;
};
