#pragma once

#include "printing/template/Template.h"

#include <QWidget>

// The live preview of a property dialog: one element painted by the print
// renderer exactly as the canvas shows it, centred in the widget.
class ElementPreview : public QWidget {
public:
    explicit ElementPreview(QWidget* parent = nullptr);
    void setElement(const TemplateElement::Data& data);
    const Template& content() const { return m_tmpl; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Template m_tmpl;
};
