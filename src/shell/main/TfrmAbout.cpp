#include "shell/main/TfrmAbout.h"

#include "core/AppPaths.h"
#include "core/DataRoutines.h"
#include "core/Prompter.h"
#include "core/Startup.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {
// A stamp-like emblem: a parcel with a label, drawn rather than shipped.
QPixmap AboutPicture() {
    QPixmap pm(96, 96);
    // Starting transparent lets only the drawn shapes show over the label's background.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x7a, 0x4e, 0x1c), 2));
    p.setBrush(QColor(0xd9, 0xa4, 0x5b));
    // The shapes are a rounded box, a strap down its middle, then a white label spanning x 14 to
    // 52.
    p.drawRoundedRect(QRectF(8, 18, 80, 66), 5, 5);
    p.setBrush(QColor(0xc0, 0x8a, 0x44));
    p.drawRect(QRectF(42, 18, 12, 66));
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 50, 38, 26));
    p.setPen(QPen(Qt::black, 1.6));
    // The eight bars are drawn at x = 18, 22, … 46, four pixels apart, so all of them fall inside
    // the label.
    for (int i = 0; i < 8; ++i)
        p.drawLine(QPointF(18 + i * 4, 54), QPointF(18 + i * 4, 66));
    return pm;
}
} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("TfrmAbout"));
    setWindowTitle(QStringLiteral("关于…"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);

    auto* soft = new QLabel(ProgramTitle(), this);
    soft->setObjectName(QStringLiteral("SoftNmPnl"));
    // The font is built before being set, so the bold weight applies only to this title.
    QFont kai = KaiFont(19);
    kai.setBold(true);
    soft->setFont(kai);
    soft->setAlignment(Qt::AlignCenter);
    soft->setMinimumHeight(48);
    soft->setStyleSheet(QStringLiteral("QLabel { color: #0b3ea8; background: #eef3fb; "
                                       "border-bottom: 1px solid #b8c7e0; padding: 6px 16px; }"));
    root->addWidget(soft);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(16, 8, 16, 8);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("imgAbout"));
    picture->setPixmap(AboutPicture());
    middle->addWidget(picture);
    auto* texts = new QVBoxLayout;
    auto* ver = new QLabel(VersionLabel(), this);
    ver->setObjectName(QStringLiteral("LblVer"));
    texts->addWidget(ver);
    texts->addWidget(new QLabel(QStringLiteral("Morrowin软件 版权所有"), this));
    auto* dataDir = new QLabel(DataDirLabel(), this);
    dataDir->setObjectName(QStringLiteral("LblDataDir"));
    // The text is selectable so the folder path can be copied.
    dataDir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(dataDir);
    texts->addStretch();
    middle->addLayout(texts, 1);
    root->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->addStretch();
    auto* sysInfo = new QPushButton(QStringLiteral("系统信息"), this);
    sysInfo->setObjectName(QStringLiteral("btnSysInfo"));
    sysInfo->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    buttons->addWidget(sysInfo);
    buttons->addWidget(ok);
    root->addLayout(buttons);

    connect(sysInfo, &QPushButton::clicked, this, [] { btnSysInfoClick(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The size hint is read after every widget is added. expandedTo keeps the larger of each
    // dimension: a hint 350 wide becomes 400, while the height stays the hint's.
    setFixedSize(sizeHint().expandedTo(QSize(400, 0)));
}

QString TfrmAbout::VersionLabel() {
    GetVersionText();
    // %1 to %3 are filled in argument order; for example, parts "3" and "12" give "内部版本号：3
    // (Build:12)".
    return QStringLiteral("内部版本号：%1 (%2:%3)")
        .arg(VersionMajorPart(), QStringLiteral("Build"), VersionMinorPart());
}

QString TfrmAbout::DataDirLabel() {
    // cleanPath removes doubled separators and a trailing slash before the separators are made
    // native. For example, "C:/App/" shows as "C:\App" on Windows.
    return QStringLiteral("数据文件夹：") + QDir::toNativeSeparators(QDir::cleanPath(AppDir));
}

void TfrmAbout::btnSysInfoClick() {
#ifdef Q_OS_WIN
    // Each platform has its own list, and the candidates are tried in order.
    const QStringList candidates{QStringLiteral("msinfo32")};
#else
    const QStringList candidates{QStringLiteral("hardinfo"), QStringLiteral("kinfocenter"),
                                 QStringLiteral("gnome-system-monitor")};
#endif
    for (const QString& name : candidates) {
        // findExecutable searches the PATH; the first tool found is started detached, so it runs
        // on apart from the program.
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) {
            QProcess::startDetached(path, {});
            return;
        }
    }
    // Reached only when no candidate was found.
    Prompter::current().inform(QStringLiteral("调用[系统信息]失败！"), QStringLiteral("提示"));
}
