#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

// Gives memory back to the system once the user has left the program alone
// for a while: after `idleMs` without keyboard or mouse input it calls
// `trim` once; the next input starts a new idle period.
class IdleTrimmer : public QObject {
    Q_OBJECT
public:
    IdleTrimmer(int idleMs, std::function<void()> trim, QObject* parent = nullptr);
    ~IdleTrimmer() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_timer;
    std::function<void()> m_trim;
};
