#include "widgets/DialogPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>

namespace {
QWidget* parentWindow() {
    return QApplication::activeWindow();
}

class ChineseDatesModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int DateColumn = 3;
        if (role == Qt::DisplayRole && index.column() == DateColumn)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale(QLocale::Chinese, QLocale::China)
                    .toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }
};

QString runFileDialog(const QString& title, const QString& initial, const QString& filter,
                      QFileDialog::AcceptMode accept, QFileDialog::FileMode mode) {
    QFileDialog dialog(parentWindow(), title, initial, filter);
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    DialogPrompter::ShowChineseDates(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QMessageBox::Icon qtIcon(Prompter::Icon icon) {
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Error:
        return QMessageBox::Critical;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

bool DialogPrompter::ask(const QString& text, const QString& caption) {
    return QMessageBox::question(parentWindow(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

Prompter::Answer DialogPrompter::askYesNoCancel(const QString& text, const QString& caption) {
    switch (QMessageBox::question(parentWindow(), caption, text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void DialogPrompter::inform(const QString& text, const QString& caption) {
    message(Icon::Information, caption, text);
}

void DialogPrompter::warn(const QString& text, const QString& caption) {
    message(Icon::Warning, caption, text);
}

void DialogPrompter::error(const QString& text, const QString& caption) {
    message(Icon::Error, caption, text);
}

void DialogPrompter::message(Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool DialogPrompter::getText(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // A window manager cuts a title wider than its box ("增加一种…印格式"):
    // the box leaves room for the whole title beside the frame's icon and
    // buttons. The dialog's layout sets its minimum size from its contents,
    // so the entry line carries the width.
    const int width = dialog.fontMetrics().horizontalAdvance(caption) * 5 / 4 + 160;
    if (auto* line = dialog.findChild<QLineEdit*>())
        line->setMinimumWidth(width - 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
    // A box that can be resized gets the window manager's resize bar along
    // its bottom edge, an empty strip under the buttons: it keeps its size.
    // The box makes its layout when first asked for its size.
    dialog.sizeHint();
    if (QLayout* layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

QString DialogPrompter::openFile(const QString& title, const QString& filter,
                                 const QString& initial) {
    return runFileDialog(title, initial, toQtFilter(filter), QFileDialog::AcceptOpen,
                         QFileDialog::ExistingFile);
}

QString DialogPrompter::saveFile(const QString& title, const QString& filter,
                                 const QString& initial) {
    return runFileDialog(title, initial, toQtFilter(filter), QFileDialog::AcceptSave,
                         QFileDialog::AnyFile);
}

QString DialogPrompter::chooseFolder(const QString& title, const QString& initial) {
    return runFileDialog(title, initial, QString(), QFileDialog::AcceptOpen,
                         QFileDialog::Directory);
}

void DialogPrompter::ShowChineseDates(QFileDialog& dialog) {
    // Only Qt's own dialog takes a layer over its file list.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ChineseDatesModel(&dialog));
}

QString DialogPrompter::toQtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Qt reads the patterns from a trailing "(...)"; a name such as
        // "*.tvb(Tovenmark备份文件)" ends in a description instead.
        QString name = parts[i].trimmed();
        const QString patterns =
            parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        // Qt splits the patterns there at spaces only.
        const QString given = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
        if (name.endsWith(given))
            name = name.chopped(given.size()) + QLatin1Char('(') + patterns + QLatin1Char(')');
        else
            name += QStringLiteral(" (") + patterns + QLatin1Char(')');
        out << name;
    }
    if (out.isEmpty())
        return filter;
    return out.join(QStringLiteral(";;"));
}
